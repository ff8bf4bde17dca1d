// Text helpers of the exchange file readers and writers.
#pragma once

#include <string>
#include <string_view>

namespace TAVLib {

inline constexpr std::string_view kExchangeWhiteSpace = " \t\n\v\f\r";

// text without the given characters at either end.
std::string_view TrimCharacters(std::string_view text, std::string_view characters);
inline std::string_view TrimWhiteSpace(std::string_view text) { return TrimCharacters(text, kExchangeWhiteSpace); }

// XML 1.0 carries neither control characters other than TAB, LF and CR (not even as character
// references), nor U+FFFE and U+FFFF, nor bytes that are not UTF-8. A value holding any of them
// is written with the attribute kXmlEscapedAttribute="true": each such byte as \xHH (two upper-case
// hex digits) and each backslash as \\; everything else as it is.
inline constexpr const char* kXmlEscapedAttribute = "escaped";
bool NeedsXmlEscape(std::string_view text);
std::string EscapeForXml(std::string_view text);
// The bytes an escaped text stands for; false for a backslash that starts neither form.
bool UnescapeFromXml(std::string_view text, std::string& bytes);

} // namespace TAVLib
