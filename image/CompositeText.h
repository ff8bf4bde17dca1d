// The text forms of the composite items: a date in its EXIF, IPTC and XMP spellings, a rating, the
// language of an alternative, and the cut of a text to an IPTC dataset's bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace TAVLib {

// A date as an item holds it; the parts after the date are empty when absent.
struct TavCompositeDate {
    std::string date;     // "YYYY:MM:DD"
    std::string time;     // "HH:MM:SS"
    std::string fraction; // the digits after the seconds' point
    std::string zone;     // "+HH:MM", "-HH:MM" or "Z"; only with a time
};

// "YYYY:MM:DD", or that with " HH:MM:SS", a fraction ".ss" and a zone "±HH:MM" or "Z"; nothing for
// another text or a day, time or zone that does not exist.
std::optional<TavCompositeDate> ParseCompositeDate(std::string_view text);
// ISO 8601, as XMP dates are written: "2024-06-21T21:14:05.5+02:00", "2024-06-21".
std::string XmpDateText(const TavCompositeDate& date);
// The zone as EXIF and IPTC write it: "Z" is "+00:00"; empty without a zone.
std::string NumericZone(const TavCompositeDate& date);

// The item read from each form, as ExifTool's composite tags read it; empty when the form holds no
// date. EXIF: the date and time text, its fraction of a second and its time zone.
std::string ExifDateItem(std::string_view dateTime, std::string_view subSeconds, std::string_view offset);
// IPTC: "YYYYMMDD" and "HHMMSS±HHMM" (or no time).
std::string IptcDateItem(std::string_view date, std::string_view time);
// XMP: an ISO 8601 date of any precision.
std::string XmpDateItem(std::string_view text);

// A rating from -1 to 5, whole or not, written the shortest way ("05" is "5", "3.50" is "3.5");
// nothing for another text.
std::optional<std::string> CanonicalRating(std::string_view text);

// A language tag of the form BCP 47 gives ("fr", "de-CH", "zh-Hant-TW", "x-default").
bool IsLanguageTag(std::string_view tag);

// The longest start of text of at most limit bytes that ends between two UTF-8 characters.
std::string_view CutAtCharacter(std::string_view text, size_t limit);

} // namespace TAVLib
