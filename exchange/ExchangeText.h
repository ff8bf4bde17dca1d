// Text helpers of the exchange file readers.
#pragma once

#include <string_view>

namespace TAVLib {

inline constexpr std::string_view kExchangeWhiteSpace = " \t\n\v\f\r";

// text without the given characters at either end.
std::string_view TrimCharacters(std::string_view text, std::string_view characters);
inline std::string_view TrimWhiteSpace(std::string_view text) { return TrimCharacters(text, kExchangeWhiteSpace); }

} // namespace TAVLib
