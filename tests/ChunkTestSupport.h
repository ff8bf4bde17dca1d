// The files of tests/data/chunks, and what other programs make of an edited one: the tags and
// warnings ExifTool reads, the pixels a decoder gives.
#pragma once

#include "ExifToolReading.h"
#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

inline Bytes ChunkSample(const std::string& name)
{
    const std::string text = ReadWholeFile(TAGROVE_TEST_DATA "/chunks/" + name);
    return {text.begin(), text.end()};
}

inline std::string WriteBytes(const ScratchFolder& folder, const std::string& name, const Bytes& bytes)
{
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

// The decoded pixels, as 8-bit RGBA from ImageMagick or a PAM from dwebp.
inline std::string PixelsOf(const std::string& path)
{
    return OutputOf(path.ends_with(".webp") ? "dwebp -quiet '" + path + "' -pam -o - 2>/dev/null"
                                            : "convert '" + path + "' -depth 8 rgba:- 2>/dev/null");
}

// The City dataset of the application record.
inline Bytes IptcWithCity(const std::string& city)
{
    Bytes iptc = {0x1c, 2, 90, 0, static_cast<uint8_t>(city.size())};
    iptc.insert(iptc.end(), city.begin(), city.end());
    return iptc;
}

inline std::string XmpWithRating(int rating)
{
    return "<?xpacket begin='\xef\xbb\xbf' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''"
           " xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Rating>" +
           std::to_string(rating) + "</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}
