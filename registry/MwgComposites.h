// The composite items of the Metadata Working Group's guidelines: one meaning carried by an EXIF,
// an IPTC and an XMP form, kept in step when written and read in the guidelines' order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TAVLib {

enum class TavMwgKind : uint8_t {
    Text,   // one text in every form; of a language alternative, the default language
    List,   // items: repeated IPTC datasets, an XMP array, one EXIF text joined by "; " with quotes
    Rating, // a number from -1 (rejected) to 5 stars
    Date,   // "YYYY:MM:DD[ HH:MM:SS[.ss][±HH:MM]]", spread over the forms below
};

// Which form is read follows from the forms a row names: the EXIF form when it holds a text that is
// not blank; else the IPTC form when Photoshop's digest says the XMP no longer matches it, or
// the XMP form holds nothing; else the XMP form. A form the row leaves out (nullptr) is skipped.
// The IPTC form's longest text is its dataset's maximum in the registry.
struct TavMwgComposite {
    const char* name; // the last component of its path under /Mwg
    TavMwgKind kind;
    const char* exifPath;
    const char* iptcPath;
    const char* xmpPath;
    // A date's other parts: the EXIF fraction of a second and time zone, and the IPTC time.
    const char* exifSubSecPath = nullptr;
    const char* exifOffsetPath = nullptr;
    const char* iptcTimePath = nullptr;
    // Another XMP property with the same meaning, kept in step where the photo has it.
    const char* xmpCopyPath = nullptr;
    const char* description = nullptr;
};

inline constexpr std::string_view kMwgRoot = "/Mwg/";

std::span<const TavMwgComposite> MwgComposites();
// The composite at "/Mwg/NAME", or nullptr.
const TavMwgComposite* FindMwgComposite(std::string_view path);

} // namespace TAVLib
