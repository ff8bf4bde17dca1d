// Small text helpers shared by the value kinds and the formatters.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

// The text's bytes, for writers of binary structures that hold text (XMP packets, headers).
inline std::span<const uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The text without spaces, tabs and line breaks at either end.
std::string_view TrimSpace(std::string_view text);

// pattern with "%1" replaced by the first value, "%2" by the second and so on (up to nine): a
// translated text keeps its own word order.
std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> values);

// Calls take(token) for each run of characters outside separators, in order,
// until take returns false. Returns false when it was stopped that way.
template <class Take>
bool ForEachToken(std::string_view text, std::string_view separators, Take take)
{
    size_t pos = text.find_first_not_of(separators);
    while (pos != std::string_view::npos) {
        size_t end = text.find_first_of(separators, pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (!take(std::string(text.substr(pos, end - pos))))
            return false;
        pos = text.find_first_not_of(separators, end);
    }
    return true;
}

// A list as one text: the items joined by "; ", an item that starts with a quote or holds "; " put
// in quotes with its own quotes doubled, as the composite items' EXIF forms and other readers take it.
std::string JoinListItems(std::span<const std::string> items);
// The items of such a text; an empty text has none. A quote left open takes the rest of the text.
std::vector<std::string> SplitListItems(std::string_view text);

// UTF-8 encoding of one code point.
void AppendUtf8(std::string& out, char32_t c);

// The length of the well-formed UTF-8 sequence at the start of text (no overlong forms,
// surrogates or code points beyond U+10FFFF), or 0 when there is none.
size_t Utf8SequenceLength(std::string_view text);
bool IsValidUtf8(std::string_view text);

// Each byte as the Latin-1 character of its value.
std::string Latin1ToUtf8(std::string_view bytes);

} // namespace TAVLib
