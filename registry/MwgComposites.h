// The composite items of the Metadata Working Group's guidelines: one meaning carried by an EXIF,
// an IPTC and an XMP form, kept in step when written and read in the guidelines' order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TAVLib {

enum class TavMwgKind : uint8_t {
    Text,   // one text in every form
    List,   // items: repeated IPTC datasets, an XMP array, one EXIF text joined by "; "
    Rating, // a whole number from 0 to 5
    Date,   // "YYYY:MM:DD HH:MM:SS", the IPTC form split into a date and a time dataset
};

struct TavMwgComposite {
    const char* name;     // the last component of its path under /Mwg
    const char* exifPath; // nullptr when the item has no such form
    const char* iptcPath;
    const char* iptcTimePath;      // the IPTC time of a date, else nullptr
    const char* exifFractionPath;  // a date's EXIF fraction of a second, which a new date drops
    const char* xmpPath;
    TavMwgKind kind;
    const char* description;
};

inline constexpr std::string_view kMwgRoot = "/Mwg/";

std::span<const TavMwgComposite> MwgComposites();
// The composite at "/Mwg/NAME", or nullptr.
const TavMwgComposite* FindMwgComposite(std::string_view path);

} // namespace TAVLib
