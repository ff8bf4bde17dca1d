// Turning metadata texts into terminal, TSV and JSON output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Tagrove {

// Tabs and line breaks become spaces, so that one tag stays one line.
std::string OneLine(std::string_view text);
// A quoted JSON string; bytes that are not UTF-8 become U+FFFD, so the document is always valid.
std::string JsonString(std::string_view text);
// The number of characters of UTF-8 text, for aligning columns.
size_t DisplayWidth(std::string_view text);

} // namespace Tagrove
