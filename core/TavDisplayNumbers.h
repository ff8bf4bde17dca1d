// Numbers as people read them in their locale, taken from the environment explicitly: the
// process's own locale (which a Qt program sets, and under which printf writes a decimal comma)
// never decides them, and no machine form goes through here.
#pragma once

#include <cstdint>
#include <string>

namespace TAVLib {

struct TavNumberSymbols {
    std::string decimalPoint = ".";
    std::string thousandsSeparator = ",";
};

// The symbols of the user's LC_NUMERIC (LC_ALL, LC_NUMERIC, LANG), read once. A locale that
// groups no digits (C, POSIX) reads as English.
const TavNumberSymbols& UserNumberSymbols();

// value rounded to decimals places (at most 9), with the locale's decimal point.
std::string FormatDecimal(double value, int decimals, const TavNumberSymbols& symbols = UserNumberSymbols());
// The decimal form, with trailing zeros after the point left out ("7.1", "8").
std::string FormatShortDecimal(double value, int decimals, const TavNumberSymbols& symbols = UserNumberSymbols());
// Digits grouped by threes ("7,958").
std::string FormatGrouped(uint64_t value, const TavNumberSymbols& symbols = UserNumberSymbols());
// "7.8 kB (7,958 bytes)": the size in kB, MB or GB of 1,024, and the exact count; small sizes as
// "512 bytes".
std::string FormatByteSize(uint64_t bytes, const TavNumberSymbols& symbols = UserNumberSymbols());

} // namespace TAVLib
