/*
 * Turns dates between the item form "YYYY:MM:DD HH:MM:SS" and the EXIF, IPTC and XMP spellings,
 * and checks or shortens ratings, language tags and long texts. ParseCompositeDate is strict and
 * splits an item into the parts that XmpDateText and NumericZone spell out without checking them
 * again. The functions named DateItem go the other way and are lenient: they rearrange what a file
 * holds, and their result may be one that ParseCompositeDate refuses. No state is shared, and
 * positions count bytes.
 */
#include "image/CompositeText.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <vector>

namespace TAVLib {

namespace {

constexpr int kLatestZoneHours = 14;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool AllDigits(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsDigit); }

// The number of the digits at text[at, at + count), or -1 when they are not all digits.
int NumberAt(std::string_view text, size_t at, size_t count)
{
    // The length is tested first because substr throws when it starts past the end. Callers ask
    // for at most four digits, so the number fits an int.
    if (at + count > text.size() || !AllDigits(text.substr(at, count)))
        return -1;
    int value = 0;
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must be 1 to 12 already.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool HasDateShape(std::string_view text, char separator)
{
    return text.size() == 10 && text[4] == separator && text[7] == separator && NumberAt(text, 0, 4) >= 0 &&
           NumberAt(text, 5, 2) >= 0 && NumberAt(text, 8, 2) >= 0;
}

// "YYYY:MM:DD" of a day that exists, with the separator given.
bool IsDate(std::string_view text, char separator)
{
    if (!HasDateShape(text, separator))
        return false;
    const int year = NumberAt(text, 0, 4), month = NumberAt(text, 5, 2), day = NumberAt(text, 8, 2);
    // The month's range is tested before DaysIn uses it. 2023:02:29 fails against 28 days, while
    // 2000:02:29 passes because 2000 divides by 400.
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

bool IsTime(std::string_view text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    const int hour = NumberAt(text, 0, 2), minute = NumberAt(text, 3, 2), second = NumberAt(text, 6, 2);
    // The lower bounds also catch the -1 that NumberAt gives for a field that is not all digits.
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool IsZone(std::string_view text)
{
    if (text == "Z")
        return true;
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':')
        return false;
    const int hours = NumberAt(text, 1, 2), minutes = NumberAt(text, 4, 2);
    return hours >= 0 && hours <= kLatestZoneHours && minutes >= 0 && minutes <= 59;
}

std::string WithSeparator(std::string text, char separator)
{
    // Both positions are written unchecked, so the text needs at least eight characters.
    text[4] = text[7] = separator;
    return text;
}

std::string_view LeadingDigits(std::string_view text)
{
    const size_t end = std::ranges::find_if_not(text, IsDigit) - text.begin();
    return text.substr(0, end);
}

std::vector<std::string_view> Subtags(std::string_view tag)
{
    std::vector<std::string_view> subtags;
    for (size_t start = 0;;) {
        const size_t end = tag.find('-', start);
        // Empty subtags are kept: "en--US" gives "en", "" and "US", which lets IsLanguageTag
        // refuse doubled and trailing hyphens.
        subtags.push_back(tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return subtags;
        start = end + 1;
    }
}

bool IsAlphaOf(std::string_view s, size_t low, size_t high)
{
    return s.size() >= low && s.size() <= high && std::ranges::all_of(s, IsAlpha);
}
bool IsAlnumOf(std::string_view s, size_t low, size_t high)
{
    return s.size() >= low && s.size() <= high && std::ranges::all_of(s, [](char c) { return IsAlpha(c) || IsDigit(c); });
}

// "x-" and one or more subtags of one to eight characters.
bool IsPrivateUse(std::span<const std::string_view> subtags)
{
    return subtags.size() > 1 && (subtags[0] == "x" || subtags[0] == "X") &&
           std::ranges::all_of(subtags.subspan(1), [](std::string_view s) { return IsAlnumOf(s, 1, 8); });
}

} // namespace

std::optional<TavCompositeDate> ParseCompositeDate(std::string_view text)
{
    TavCompositeDate date;
    if (!IsDate(text.substr(0, 10), ':'))
        return std::nullopt;
    date.date = text.substr(0, 10);
    if (text.size() == 10)
        return date;
    // The text is longer than ten characters here, so both the index and the start of the substr
    // are within it.
    if (text[10] != ' ' || !IsTime(text.substr(11, 8)))
        return std::nullopt;
    date.time = text.substr(11, 8);
    std::string_view rest = text.substr(std::min<size_t>(19, text.size()));
    // The fraction is taken off before the zone is tested: ".5+02:00" leaves "5" as the fraction
    // and "+02:00" as the rest. A point without digits is refused.
    if (rest.starts_with('.')) {
        date.fraction = LeadingDigits(rest.substr(1));
        if (date.fraction.empty())
            return std::nullopt;
        rest.remove_prefix(1 + date.fraction.size());
    }
    if (!rest.empty() && !IsZone(rest))
        return std::nullopt;
    date.zone = rest;
    return date;
}

std::string XmpDateText(const TavCompositeDate& date)
{
    const std::string day = WithSeparator(date.date, '-');
    if (date.time.empty())
        return day;
    return day + "T" + date.time + (date.fraction.empty() ? "" : "." + date.fraction) + date.zone;
}

std::string NumericZone(const TavCompositeDate& date) { return date.zone == "Z" ? "+00:00" : date.zone; }

std::string ExifDateItem(std::string_view dateTime, std::string_view subSeconds, std::string_view offset)
{
    // EXIF marks an unknown date by blanks between the colons; an empty text ends here too.
    if (dateTime.find_first_not_of(": ") == std::string_view::npos)
        return {};
    std::string item(dateTime);
    // The fraction goes after the seconds, unless the text has one of its own already.
    const std::string_view fraction = LeadingDigits(subSeconds);
    // Position 19 is just past the seconds: "2024:06:21 21:14:05" with "50 " becomes "2024:06:21
    // 21:14:05.50", the padding having been dropped by LeadingDigits.
    if (!fraction.empty() && item.size() >= 19 && item[10] == ' ' && !(item.size() > 19 && item[19] == '.'))
        item.insert(19, "." + std::string(fraction));
    // EXIF dates are separated by colons, so a sign in the item is taken for a zone of its own,
    // which wins over the offset.
    const bool hasZone = item.find_first_of("+-") != std::string::npos;
    // NumberAt accepts any length, so a short or empty offset gives -1 here instead of reading
    // past its end.
    const int hours = NumberAt(offset, 1, 2), minutes = NumberAt(offset, 4, 2);
    if (!hasZone && offset.size() >= 6 && (offset[0] == '+' || offset[0] == '-') && offset[3] == ':' && hours >= 0 &&
        minutes >= 0)
        item += std::string(offset.substr(0, 6));
    return item;
}

std::string IptcDateItem(std::string_view date, std::string_view time)
{
    if (date.size() != 8 || !AllDigits(date))
        return {};
    std::string item = std::string(date.substr(0, 4)) + ":" + std::string(date.substr(4, 2)) + ":" +
                       std::string(date.substr(6, 2));
    // A time without six leading digits is left out and the date stands alone.
    if (time.size() >= 6 && AllDigits(time.substr(0, 6))) {
        item += " " + std::string(time.substr(0, 2)) + ":" + std::string(time.substr(2, 2)) + ":" +
                std::string(time.substr(4, 2));
        // Eleven characters are a time with a zone: "211405+0200" adds "+02" and "00" as "+02:00".
        if (time.size() == 11)
            item += std::string(time.substr(6, 3)) + ":" + std::string(time.substr(9, 2));
    }
    return item;
}

std::string XmpDateItem(std::string_view text)
{
    // A date and a time of day with or without seconds, as ExifTool spells XMP dates.
    if (text.size() >= 16 && HasDateShape(text.substr(0, 10), '-') && text[10] == 'T' && text[13] == ':') {
        // Only the date's hyphens are changed, since one after the "T" is the sign of a zone:
        // "2024-06-21T21:14-05:00" becomes "2024:06:21 21:14-05:00".
        std::string item = WithSeparator(std::string(text.substr(0, 10)), ':');
        return item + " " + std::string(text.substr(11));
    }
    // A year, a month or a day alone.
    if (text.size() >= 4 && AllDigits(text.substr(0, 4))) {
        std::string item(text);
        std::ranges::replace(item, '-', ':');
        return item;
    }
    // Text of no known form is passed on unchanged, so the result need not be a date.
    return std::string(text);
}

std::optional<std::string> CanonicalRating(std::string_view text)
{
    const bool negative = text.starts_with('-');
    const std::string_view number = text.substr(negative ? 1 : 0);
    const size_t point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    // Digits are needed on both sides of a point, so "5." and ".5" are refused, as is a leading
    // plus.
    if (!AllDigits(whole) || (point != std::string_view::npos && !AllDigits(fraction)))
        return std::nullopt;
    // Leading zeros go but the last digit stays: "05" becomes "5" and "000" becomes "0".
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size() - 1));
    // For a fraction of zeros alone the search gives npos, and adding 1 wraps to 0, which empties
    // it: "3.00" becomes "3", while "3.50" becomes "3.5".
    fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
    const std::string magnitude = std::string(whole) + (fraction.empty() ? "" : "." + std::string(fraction));
    double value = 0;
    std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value);
    // Zero loses its sign and fraction here, so "-0" and "0.0" are both "0".
    if (value == 0)
        return "0";
    // The bound depends on the sign: "-0.5" passes, "-1.5" and "5.5" do not.
    if (negative ? value > 1 : value > 5)
        return std::nullopt;
    return (negative ? "-" : "") + magnitude;
}

bool IsLanguageTag(std::string_view tag)
{
    const std::vector<std::string_view> subtags = Subtags(tag);
    const std::span<const std::string_view> all(subtags);
    if (IsPrivateUse(all))
        return true;
    size_t i = 0;
    // Past the last subtag this gives an empty text, which none of the tests below accept, so the
    // loops stop there. The steps must keep their order, as each takes what it can and leaves the
    // rest: "zh-cmn-Hans-CN" is language, extension, script and region.
    const auto next = [&] { return i < subtags.size() ? subtags[i] : std::string_view(); };
    // The language, two or three letters with up to three extensions of three, or four to eight letters.
    if (IsAlphaOf(next(), 2, 3)) {
        ++i;
        for (int extensions = 0; extensions < 3 && IsAlphaOf(next(), 3, 3); ++extensions)
            ++i;
    } else if (IsAlphaOf(next(), 4, 8)) {
        ++i;
    } else {
        return false;
    }
    if (IsAlphaOf(next(), 4, 4))
        ++i;
    if (IsAlphaOf(next(), 2, 2) || (next().size() == 3 && AllDigits(next())))
        ++i;
    // Variants have five to eight characters, or four when the first is a digit, as in "de-1996".
    while (IsAlnumOf(next(), 5, 8) || (next().size() == 4 && IsDigit(next()[0]) && IsAlnumOf(next(), 4, 4)))
        ++i;
    // Extensions: a singleton other than "x" and subtags of two to eight characters.
    while (next().size() == 1 && IsAlnumOf(next(), 1, 1) && next() != "x" && next() != "X") {
        ++i;
        // A singleton needs at least one subtag after it: "en-u-ca" passes and "en-u" does not.
        if (!IsAlnumOf(next(), 2, 8))
            return false;
        while (IsAlnumOf(next(), 2, 8))
            ++i;
    }
    // Whatever is left must be a private use part, as in "en-x-a"; any other remainder refuses the
    // tag.
    return i == subtags.size() || IsPrivateUse(all.subspan(i));
}

std::string_view CutAtCharacter(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t cut = limit;
    // The byte at the cut is the first one left out. While it is a continuation byte (10xxxxxx)
    // the cut lies inside a character and moves back: the bytes 61 C3 A9 with a limit of 2 give
    // only 61. A limit smaller than the first character gives an empty text.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace TAVLib
