// Every EXIF, IPTC and XMP value the engine read from a file, to find what a save would lose or a
// clear would leave; included only by the image sources that call Exiv2.
#pragma once

#include "image/ExivCompat.h"

#include <set>
#include <string>
#include <vector>

namespace TAVLib {

// Keys a save changed on purpose; a key ending in '.' stands for its whole group.
using TavTouchedKeys = std::set<std::string>;

// Formats whose EXIF directories are the file's own structure.
bool IsTiffBased(const Exiv2::Image& image);

// Erases every datum but the layout tags of the directories that hold picture data.
void EraseAllButPictureStructure(Exiv2::ExifData& exif);

class CTavValueCensus {
public:
    // A TIFF-based file's directories are its structure; other containers hold EXIF data without
    // the layout of a TIFF picture, which the engine leaves out when it writes them.
    static CTavValueCensus Of(const Exiv2::Image& image);

    // What this census holds that the saved one lacks, apart from the touched keys, as a phrase
    // ("58 XMP properties and 63 maker-note values"), or an empty text. Pointers and offsets count
    // by key only: a rewrite moves what they point at.
    std::string LostIn(const CTavValueCensus& saved, const TavTouchedKeys& touched, bool xmpTouched) const;
    // What a clear left readable, as a phrase, or an empty text. The layout tags of a directory
    // that holds picture data are image structure, not metadata.
    std::string Remaining() const;

    const std::string& XmpPacket() const { return m_xmpPacket; }
    // Takes the XMP of another census, for a re-read that left out a packet which holds the other's
    // byte for byte: the engine would parse it as it did before.
    void TakeXmpFrom(const CTavValueCensus& source);

private:
    enum Kind { Exif, MakerNote, Iptc, Xmp, KindCount };
    struct Item {
        std::string key;
        std::string value;
        Kind kind;
        bool structure;
        bool unrecorded;
    };

    bool HasXmpProperties() const;
    static std::string Describe(const int (&counts)[KindCount], bool packetLost);

    std::vector<Item> m_items;
    std::string m_xmpPacket;
};

} // namespace TAVLib
