/*
 * Formats decimals, grouped integers and byte sizes for people, using a decimal point and a
 * thousands separator passed in or read from the environment. Digits are first produced in a form
 * that no locale affects, and the symbols are put in last. Values that are not finite give an
 * empty string.
 */
#include "core/TavDisplayNumbers.h"

#include "core/TavTranslate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <langinfo.h>
#include <locale.h>

namespace TAVLib {

namespace {

TavNumberSymbols ReadUserSymbols()
{
    TavNumberSymbols symbols;
    // A separate locale object leaves the process's locale alone. It is null when the environment
    // names a locale that is not installed, and the English defaults then stay.
    const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!numeric)
        return symbols;
    // Copied into strings, since the returned pointers must not be used after freelocale.
    const std::string point = nl_langinfo_l(RADIXCHAR, numeric);
    const std::string separator = nl_langinfo_l(THOUSEP, numeric);
    freelocale(numeric);
    if (!point.empty())
        symbols.decimalPoint = point;
    // Without this case, a locale with a decimal comma and no separator would use a comma for
    // both.
    if (!separator.empty())
        symbols.thousandsSeparator = separator;
    else if (symbols.decimalPoint == ",")
        symbols.thousandsSeparator = ".";
    return symbols;
}

// The digits as to_chars writes them, whatever the process's locale.
std::string FixedDigits(double value, int decimals)
{
    std::array<char, 64> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, decimals);
    // Empty when the digits do not fit in 64 characters, as for 1e60 with 9 decimals.
    return error == std::errc() ? std::string(digits.data(), end) : std::string();
}

std::string WithSymbols(std::string digits, const TavNumberSymbols& symbols)
{
    const size_t point = digits.find('.');
    return point == std::string::npos ? digits : digits.replace(point, 1, symbols.decimalPoint);
}

} // namespace

const TavNumberSymbols& UserNumberSymbols()
{
    // Read at the first call; later changes to the environment have no effect.
    static const TavNumberSymbols symbols = ReadUserSymbols();
    return symbols;
}

std::string FormatDecimal(double value, int decimals, const TavNumberSymbols& symbols)
{
    if (!std::isfinite(value))
        return {};
    return WithSymbols(FixedDigits(value, std::clamp(decimals, 0, 9)), symbols);
}

std::string FormatShortDecimal(double value, int decimals, const TavNumberSymbols& symbols)
{
    if (!std::isfinite(value))
        return {};
    std::string digits = FixedDigits(value, std::clamp(decimals, 0, 9));
    // Whole numbers skip the trimming, or "100" would become "1". Otherwise "7.10" becomes "7.1",
    // and "8.00" first "8." and then "8".
    if (digits.find('.') != std::string::npos) {
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.back() == '.')
            digits.pop_back();
    }
    // A small negative value such as -0.001 with two decimals trims down to "-0", which is shown
    // as "0".
    return WithSymbols(digits == "-0" ? "0" : digits, symbols);
}

std::string FormatGrouped(uint64_t value, const TavNumberSymbols& symbols)
{
    std::string digits = std::to_string(value);
    // Working from the right keeps the remaining positions valid whatever the separator's length:
    // 1234567 becomes "1234,567", then "1,234,567".
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, symbols.thousandsSeparator);
    return digits;
}

std::string FormatByteSize(uint64_t bytes, const TavNumberSymbols& symbols)
{
    const std::string exact = FormatGrouped(bytes, symbols) + " " + (bytes == 1 ? Translate("byte") : Translate("bytes"));
    constexpr std::array<const char*, 3> kUnits = {"kB", "MB", "GB"};
    double size = static_cast<double>(bytes);
    size_t unit = 0;
    // The first division happens before the loop, so unit 0 already means kB: 3,145,728 gives
    // 3,072, then 3.0 MB. GB is the last unit, however large the size.
    for (size /= 1024; unit + 1 < kUnits.size() && size >= 1024; ++unit)
        size /= 1024;
    if (bytes < 1024)
        return exact;
    return FormatDecimal(size, 1, symbols) + " " + kUnits[unit] + " (" + exact + ")";
}

} // namespace TAVLib
