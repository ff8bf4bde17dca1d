// What the HEIF and JPEG XL metadata tests share: the samples, small EXIF and XMP to write, and the
// judgement of other tools (a decoder's pixels, ExifTool's reading).
#pragma once

#include "ExifToolReading.h"
#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include "image/IsoBmff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace BmffTest {

using Bytes = std::vector<uint8_t>;

inline Bytes Sample(const std::string& name)
{
    const std::string text = ReadWholeFile(std::string(TAGROVE_TEST_DATA) + "/bmff/" + name);
    return {text.begin(), text.end()};
}

inline std::string TextOf(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

inline bool Holds(const Bytes& bytes, std::string_view text)
{
    return TextOf(bytes).find(text) != std::string::npos;
}

// An XMP packet with a title, and as much padding as asked for.
inline std::string PacketWithTitle(const std::string& title, size_t padding = 0)
{
    return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt>"
           "<rdf:li xml:lang='x-default'>" +
           title + "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>\n" +
           std::string(padding, ' ') + "<?xpacket end='w'?>";
}

// libheif's decoding tool: heif-dec from libheif 1.17 on, heif-convert before; empty without either.
inline std::string HeifDecoder()
{
    return HasTool("heif-dec") ? "heif-dec" : HasTool("heif-convert") ? "heif-convert" : "";
}

// The PNG the decoder (HeifDecoder(), "djxl") makes of the file, beside it; empty when it fails, as it
// does without the plugin for the file's codec.
inline std::string Decoded(const std::string& decoder, const std::string& file)
{
    const std::string png = file + ".png";
    return std::system((decoder + " '" + file + "' '" + png + "' >/dev/null 2>&1").c_str()) == 0 ? png : "";
}

// Whether two pictures have the same pixels: ImageMagick counts no pixel that differs ("0", or "0 (0)"
// from ImageMagick 7).
inline bool SamePixels(const std::string& a, const std::string& b)
{
    std::istringstream count(OutputOf("compare -metric AE '" + a + "' '" + b + "' null: 2>&1"));
    double differing = -1;
    return count >> differing && differing == 0;
}

struct Change {
    const char* name;
    TAVLib::TavBmffMetadata metadata;
};

// Changes of the samples' metadata; a new title is "Dawn".
inline std::vector<Change> Changes()
{
    return {
        {"both replaced in place", {TiffWithArtist("Cy Example"), PacketWithTitle("Dawn")}},
        {"both grown", {TiffWithArtist("Cy Example" + std::string(400, '!')), PacketWithTitle("Dawn", 4000)}},
        {"Exif grown, XMP in place", {TiffWithArtist("Cy Example" + std::string(400, '!')), PacketWithTitle("Dawn")}},
        {"Exif removed", {Bytes(), std::nullopt}},
        {"XMP removed", {std::nullopt, std::string()}},
        {"both removed", {Bytes(), std::string()}},
    };
}

// What the file reads as after the change: the new values, or the old for what it leaves.
inline TAVLib::TavBmffMetadata Expected(const TAVLib::TavBmffMetadata& old, const TAVLib::TavBmffMetadata& change)
{
    TAVLib::TavBmffMetadata expected = old;
    if (change.exif)
        expected.exif = change.exif->empty() ? std::nullopt : change.exif;
    if (change.xmp)
        expected.xmp = change.xmp->empty() ? std::nullopt : change.xmp;
    return expected;
}

// ExifTool reads the samples' values changed as asked, the others as they were ("Ann Example" for
// the Artist, "Sunset" for the title), and warns of nothing new.
inline void ExpectExifToolReads(const ExifToolReading& was, const ExifToolReading& is, const TAVLib::TavBmffMetadata& change)
{
    const std::set<std::string> before = was.Warnings();
    for (const std::string& warning : is.Warnings())
        EXPECT_TRUE(before.contains(warning)) << warning;
    const std::optional<Bytes>& exif = change.exif;
    EXPECT_EQ(is.Value("IFD0:Artist"), !exif ? "Ann Example" : exif->empty() ? "" : ArtistIn(*exif));
    EXPECT_EQ(is.Value("XMP-dc:Title"), !change.xmp ? "Sunset" : change.xmp->empty() ? "" : "Dawn");
}

} // namespace BmffTest
