/*
 * Turns raw EXIF values into readable text and, for versions, altitude and time of day, reads such
 * text back. Each formatter first asks for the exact value kind it understands and returns false
 * for any other kind. The functions that read text check all of it before they store anything, so
 * a refused text leaves the value as it was. The constants at the end group the functions for use
 * by the tag tables.
 */
#include "registry/ExifFormatters.h"

#include "core/TavTextUtil.h"
#include "core/TavVarPlain.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <iterator>
#include <vector>

namespace TAVLib {

namespace {

// The value as Kind when it is exactly that kind, not a derived one.
template <class Kind>
const Kind* AsKind(const CTavVar& value)
{
    return IsClass(&value, Kind::ClassInfo) ? static_cast<const Kind*>(&value) : nullptr;
}

template <class Kind>
Kind* AsKind(CTavVar& value)
{
    return IsClass(&value, Kind::ClassInfo) ? static_cast<Kind*>(&value) : nullptr;
}

// Element 0 of a rational kind as a number.
template <class Kind>
bool FirstAsDouble(const CTavVar& value, double& number)
{
    const Kind* kind = AsKind<Kind>(value);
    if (!kind || kind->GetCount() < 1)
        return false;
    number = RationalToDouble(kind->GetRational(0));
    return true;
}

bool ExposureTimeText(const CTavVar& value, std::string& text)
{
    double number;
    if (!FirstAsDouble<CTavVarRational>(value, number))
        return false;
    const float t = static_cast<float>(number);
    // Short times read as fractions: 0.008 gives 1/125, and the bound just above 0.25 lets a
    // quarter second show as 1/4. Zero fails the first test, which guards the division, and shows
    // as 0.00 sec.
    if (t > 0 && t < 0.25001f) {
        // Printed from a double: a tiny time would overflow an int.
        text = FormatText("1/%.0f sec", std::floor(0.5 + 1 / t));
    } else {
        text = FormatText("%.2f sec", t);
    }
    return true;
}

bool FNumberText(const CTavVar& value, std::string& text)
{
    double number;
    if (!FirstAsDouble<CTavVarRational>(value, number))
        return false;
    text = FormatText("f/%.1f", number);
    return true;
}

bool VersionBytesText(const CTavVar& value, std::string& text)
{
    const auto* bytes = AsKind<CTavVarUndefined>(value);
    if (!bytes)
        return false;
    // The bytes are characters, not numbers: 48, 50, 50, 49 read as 0221.
    text.assign(bytes->Elements().begin(), bytes->Elements().end());
    return true;
}

bool VersionBytesFromText(CTavVar& value, std::string_view text)
{
    auto* bytes = AsKind<CTavVarUndefined>(value);
    // A version is exactly four characters: "0230" passes, "2.3" does not.
    if (!bytes || text.size() != 4)
        return false;
    bytes->SetBytes(text.data(), 4);
    return true;
}

bool ComponentsText(const CTavVar& value, std::string& text)
{
    static constexpr const char* kComponents[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    const auto* bytes = AsKind<CTavVarUndefined>(value);
    if (!bytes)
        return false;
    text.clear();
    // Bytes 1, 2, 3, 0 give YCbCr: 0 adds nothing, and a code past 6 shows as a question mark.
    for (uint8_t byte : bytes->Elements())
        text += byte < std::size(kComponents) ? kComponents[byte] : "?";
    return true;
}

bool ApexShutterSpeedText(const CTavVar& value, std::string& text)
{
    double tv;
    if (!FirstAsDouble<CTavVarSRational>(value, tv))
        return false;
    // The APEX value is the base-2 logarithm of the speed: 7 gives 2^7 = 128 and 1/128 s, while -1
    // gives 0.5 and so 2.0 s.
    const double c = std::exp(tv * std::log(2.0));
    text = c > 1 ? FormatText("1/%.0f s", c) : FormatText("%.1f s", 1 / c);
    return true;
}

bool ApexApertureText(const CTavVar& value, std::string& text)
{
    double av;
    if (!FirstAsDouble<CTavVarRational>(value, av))
        return false;
    // The f-number is the square root of 2 to the APEX value: 4 gives f/4.0 and 5 gives f/5.7.
    text = FormatText("f/%.1f", std::pow(2.0, av / 2));
    return true;
}

bool ExposureBiasText(const CTavVar& value, std::string& text)
{
    double bias;
    if (!FirstAsDouble<CTavVarSRational>(value, bias))
        return false;
    text = FormatText("%.01f EV", bias);
    return true;
}

bool FocalLengthText(const CTavVar& value, std::string& text)
{
    double length;
    if (!FirstAsDouble<CTavVarRational>(value, length))
        return false;
    text = FormatText("%.2f mm", length);
    return true;
}

bool GpsVersionText(const CTavVar& value, std::string& text)
{
    const auto* bytes = AsKind<CTavVarByte>(value);
    if (!bytes || bytes->GetCount() != 4)
        return false;
    const std::vector<uint8_t>& b = bytes->Elements();
    text = FormatText("%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return true;
}

// Reads back what GpsVersionText writes, so that an exported version imports unchanged.
bool GpsVersionFromText(CTavVar& value, std::string_view text)
{
    auto* bytes = AsKind<CTavVarByte>(value);
    unsigned parts[4];
    char end;
    if (!bytes || std::sscanf(std::string(text).c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                              &end) != 4)
        return false;
    // Checked before the narrowing to bytes, which would turn 256 into 0.
    if (std::any_of(std::begin(parts), std::end(parts), [](unsigned part) { return part > 255; }))
        return false;
    bytes->SetElements({uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2]), uint8_t(parts[3])});
    return true;
}

bool AltitudeText(const CTavVar& value, std::string& text)
{
    double altitude;
    if (!FirstAsDouble<CTavVarRational>(value, altitude))
        return false;
    text = FormatText("%.2f m", altitude);
    return true;
}

// The whole text is one number, with white space around it and, when given, the unit after it:
// a reading of the leading digits stored something else than what was typed ("46,5" as 46).
bool ParseNumber(std::string_view text, double& number, std::string_view unit = {})
{
    const std::string copy(text);
    char* end = nullptr;
    number = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str())
        return false;
    std::string_view rest(end);
    // When only white space is left the search gives npos, and the minimum keeps the cut within
    // the text. With the unit "m", the rest of "120.5 m" becomes "m" and then nothing, while "12
    // km" keeps "km" and is refused.
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (!unit.empty() && rest.starts_with(unit))
        rest.remove_prefix(unit.size());
    return rest.find_first_not_of(" \t") == std::string_view::npos;
}

// Hundredths, rounded up above a half. An unsigned fraction cannot hold negative, huge or non-finite numbers.
bool ToHundredths(double number, TavRational& fraction)
{
    const double scaled = number * 100;
    // The bound stays below UINT32_MAX because the rounding may still add 1. 1.239 gives 124/100,
    // while 0.125 is exactly 12.5 hundredths and gives 12/100.
    if (!std::isfinite(scaled) || scaled < 0 || scaled >= UINT32_MAX)
        return false;
    const double whole = std::floor(scaled);
    fraction = {static_cast<uint32_t>(whole) + (scaled - whole > 0.5 ? 1u : 0u), 100};
    return true;
}

bool ToWhole(double number, TavRational& fraction)
{
    // UINT32_MAX itself passes, as the cast below drops a fraction and does not round up.
    if (!std::isfinite(number) || number < 0 || number > UINT32_MAX)
        return false;
    fraction = {static_cast<uint32_t>(number), 1};
    return true;
}

bool AltitudeFromText(CTavVar& value, std::string_view text)
{
    auto* rational = AsKind<CTavVarRational>(value);
    double altitude;
    TavRational fraction;
    if (!rational || !ParseNumber(text, altitude, "m") || !ToHundredths(altitude, fraction))
        return false;
    rational->SetElements({fraction});
    return true;
}

bool TimeOfDayText(const CTavVar& value, std::string& text)
{
    const auto* rational = AsKind<CTavVarRational>(value);
    if (!rational || rational->GetCount() != 3)
        return false;
    const std::vector<TavRational>& e = rational->Elements();
    // Adding up in seconds carries fractions over: 10.5 hours with zero minutes and seconds shows
    // as 10:30:00.
    const float total = 3600 * static_cast<float>(RationalToDouble(e[0])) +
                        60 * static_cast<float>(RationalToDouble(e[1])) + static_cast<float>(RationalToDouble(e[2]));
    // A zero denominator or absurd hours would overflow the integer fields.
    if (!std::isfinite(total) || total / 3600 >= static_cast<float>(INT_MAX))
        return false;
    const int hours = static_cast<int>(total / 3600);
    const int minutes = static_cast<int>((total - 3600.0f * hours) / 60);
    const float seconds = total - 3600.0f * hours - 60.0f * minutes;
    text = FormatText("%02i:%02i:", hours, minutes);
    // Whole seconds take two digits, others one decimal with a leading zero: 14, 5 and 7.5 give
    // 14:05:07.5.
    AppendFormat(text, total == std::floor(total) ? "%02.0f" : "%04.1f", seconds);
    return true;
}

bool TimeOfDayFromText(CTavVar& value, std::string_view text)
{
    auto* rational = AsKind<CTavVarRational>(value);
    if (!rational)
        return false;
    std::vector<double> numbers;
    const bool parsed = ForEachToken(text, ":", [&numbers](const std::string& token) {
        double number;
        // A fourth part is refused here; a missing one is caught by the count below.
        if (numbers.size() == 3 || !ParseNumber(token, number))
            return false;
        numbers.push_back(number);
        return true;
    });
    std::vector<TavRational> fractions(3);
    // "10:30:07.5" becomes 10/1, 30/1 and 750/100: only the seconds keep hundredths.
    if (!parsed || numbers.size() != 3 || !ToWhole(numbers[0], fractions[0]) || !ToWhole(numbers[1], fractions[1]) ||
        !ToHundredths(numbers[2], fractions[2]))
        return false;
    rational->SetElements(std::move(fractions));
    return true;
}

} // namespace

// The first two slots, text out and text in, are set together or both left null; the third is the
// display text. Where both are set they must agree, since the second reads back what the first
// writes.
const TavFormatters kExposureTimeFormat{nullptr, nullptr, ExposureTimeText};
const TavFormatters kFNumberFormat{nullptr, nullptr, FNumberText};
const TavFormatters kVersionBytesFormat{VersionBytesText, VersionBytesFromText, VersionBytesText};
const TavFormatters kComponentsFormat{nullptr, nullptr, ComponentsText};
const TavFormatters kApexShutterSpeedFormat{nullptr, nullptr, ApexShutterSpeedText};
const TavFormatters kApexApertureFormat{nullptr, nullptr, ApexApertureText};
const TavFormatters kExposureBiasFormat{nullptr, nullptr, ExposureBiasText};
const TavFormatters kFocalLengthFormat{nullptr, nullptr, FocalLengthText};
const TavFormatters kGpsVersionFormat{GpsVersionText, GpsVersionFromText, GpsVersionText};
const TavFormatters kAltitudeFormat{AltitudeText, AltitudeFromText, AltitudeText};
const TavFormatters kTimeOfDayFormat{TimeOfDayText, TimeOfDayFromText, TimeOfDayText};

} // namespace TAVLib
