/*
 * Builds, splits and checks text for the value classes. Both printf helpers go through one
 * appending formatter. JoinListItems and SplitListItems share a separator and a quoting rule, so a
 * change to one must be matched in the other. UTF-8 checking advances one well-formed sequence at
 * a time, while the encoder takes its code point as given.
 */
#include "core/TavTextUtil.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace TAVLib {

namespace {

// Formats twice, first to measure and then to write. No argument may point into out, because the
// resize can move its buffer. An error or an empty result leaves out unchanged.
void AppendFormatV(std::string& out, const char* format, va_list args)
{
    // The measuring pass uses up its va_list, so it works on a copy and leaves args for the second
    // pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return;
    const size_t start = out.size();
    // One byte more than the text, for the NUL that vsnprintf writes; the last resize drops it.
    out.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data() + start, static_cast<size_t>(length) + 1, format, args);
    out.resize(start + static_cast<size_t>(length));
}

constexpr std::string_view kListSeparator = "; ";

// A quote further inside an item needs no quoting, since the splitter looks for an opening quote
// just at the start of an item.
bool NeedsQuotes(std::string_view item) { return item.starts_with('"') || item.find(kListSeparator) != std::string_view::npos; }

// Whether a quoted piece ends its item: it ends in an odd run of quotes.
bool ClosesQuote(std::string_view piece)
{
    // Doubled quotes stand for literal ones, so a" closes the item while a"" ends in a literal
    // quote and stays open. A piece made of nothing but quotes is counted whole.
    const size_t kept = piece.find_last_not_of('"');
    const size_t quotes = piece.size() - (kept == std::string_view::npos ? 0 : kept + 1);
    return quotes % 2 == 1;
}

std::string Unquoted(std::string_view piece)
{
    std::string out;
    for (size_t i = 0; i < piece.size(); ++i) {
        out += piece[i];
        if (piece[i] == '"' && i + 1 < piece.size() && piece[i + 1] == '"')
            ++i;
    }
    return out;
}

} // namespace

std::string JoinListItems(std::span<const std::string> items)
{
    std::string text;
    for (const std::string& item : items) {
        // Tests the position, not whether text is still empty: an empty first item followed by b
        // must give "; b".
        if (&item != items.data())
            text += kListSeparator;
        if (!NeedsQuotes(item)) {
            text += item;
            continue;
        }
        text += '"';
        for (const char c : item)
            text += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
        text += '"';
    }
    return text;
}

std::vector<std::string> SplitListItems(std::string_view text)
{
    std::vector<std::string> items;
    // Without this the loop would return one empty item.
    if (text.empty())
        return items;
    bool quoted = false;
    for (size_t start = 0;;) {
        const size_t end = text.find(kListSeparator, start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Taken before the quote state changes, so that the piece which closes a quote is still
        // joined to the item it belongs to.
        const bool continues = quoted;
        if (!quoted && piece.starts_with('"')) {
            quoted = true;
            piece.remove_prefix(1);
        }
        std::string item(piece);
        if (quoted) {
            if (ClosesQuote(piece)) {
                quoted = false;
                piece.remove_suffix(1);
            }
            item = Unquoted(piece);
        }
        // The separator was part of the quoted item and is put back: "a; b" in quotes arrives as
        // the pieces a and b, and becomes the single item a; b.
        if (continues)
            items.back().append(kListSeparator).append(item);
        else
            items.push_back(std::move(item));
        if (end == std::string_view::npos)
            return items;
        start = end + kListSeparator.size();
    }
}

std::string FormatText(const char* format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
    return out;
}

std::string_view TrimSpace(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t start = text.find_first_not_of(kSpace);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(kSpace) - start + 1);
}

std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string out;
    for (size_t at = 0; at < pattern.size();) {
        const size_t mark = pattern.find('%', at);
        // When no mark is left, the count is huge and substr cuts it at the end of the pattern.
        out += pattern.substr(at, mark - at);
        if (mark == std::string_view::npos)
            break;
        // A character below '1' wraps to a huge number and fails the range test, as does a '%' at
        // the very end; both keep the '%' as text. Inserted values are not scanned again, so a
        // "%1" inside one stays. With values a and b, "%2 of %1" gives "b of a".
        const size_t number = mark + 1 < pattern.size() ? static_cast<size_t>(pattern[mark + 1] - '1') : values.size();
        if (number < values.size() && number < 9) {
            out += values.begin()[number];
            at = mark + 2;
        } else {
            out += '%';
            at = mark + 1;
        }
    }
    return out;
}

void AppendFormat(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
}

// Six payload bits go into each continuation byte: U+00B0 becomes 0xC2 0xB0. The caller must pass
// a valid code point, as surrogates and too large values are not filtered.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t Utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    // Leads 0xC0 and 0xC1 could start nothing but overlong forms, and those from 0xF5 lie past
    // U+10FFFF, so they get length 0.
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                           : 0;
    if (length == 0 || text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    }
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    const uint8_t second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

bool IsValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const size_t length = Utf8SequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // The cast to uint8_t keeps a signed char from widening to a huge code point: 0xE9 gives 0xC3
    // 0xA9.
    for (char c : bytes)
        AppendUtf8(out, static_cast<uint8_t>(c));
    return out;
}

} // namespace TAVLib
