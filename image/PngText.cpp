/*
 * Turns the data of a PNG text chunk into a TavPngText and back, and raw-profile text into the
 * bytes it spells in hex and back. ReadPngText splits off the keyword, then decodes the rest by
 * chunk type, inflating compressed text up to a fixed limit; PngTextData lays out the same fields
 * again. The raw-profile functions work on decoded text, so a profile is read with ReadPngText and
 * then RawProfileBytes, and written in the opposite order. Readers return nothing for malformed
 * input. PngTextData checks nothing: a zero byte inside the keyword, language or translated
 * keyword would end that field early when read back.
 */
#include "image/PngText.h"

#include "image/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <new>

namespace TAVLib {

namespace {

using Bytes = std::vector<uint8_t>;

// Readers take keywords of 1 to 79 bytes.
constexpr size_t kLongestKeyword = 79;
// No metadata comes near this; a chunk that inflates past it is taken as damaged rather than filling memory.
constexpr size_t kLargestText = size_t{64} << 20;
// Counted in bytes of the profile, so a full line has 72 hex digits.
constexpr size_t kRawProfileLine = 36;

std::string AsText(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

void Append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The text up to the next zero byte, which is taken off the rest with it.
std::optional<std::string> TakeTerminated(std::span<const uint8_t>& rest)
{
    const auto end = std::find(rest.begin(), rest.end(), 0);
    if (end == rest.end())
        return std::nullopt;
    std::string text(rest.begin(), end);
    rest = rest.subspan(text.size() + 1);
    return text;
}

std::optional<std::string> InflatedText(std::span<const uint8_t> compressed)
{
    const std::optional<Bytes> bytes = Inflated(compressed, kLargestText);
    return bytes ? std::optional(std::string(bytes->begin(), bytes->end())) : std::nullopt;
}

Bytes Deflated(std::string_view text)
{
    uLongf size = compressBound(text.size());
    Bytes compressed(size);
    // With a buffer of the bound's size, only a lack of memory makes it fail.
    if (compress2(compressed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    // compress2 has replaced the capacity in size with the length it wrote; without the cut,
    // unused zero bytes would follow the stream.
    compressed.resize(size);
    return compressed;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

} // namespace

std::string_view PngTextKeyword(std::span<const uint8_t> data)
{
    // One byte more than the longest keyword is searched: a 79-byte keyword still finds its zero
    // at index 79, an 80-byte one counts as none.
    const std::span<const uint8_t> head = data.first(std::min(data.size(), kLongestKeyword + 1));
    const auto end = std::find(head.begin(), head.end(), 0);
    if (end == head.end())
        return {};
    // The view points into data and is valid only as long as those bytes are.
    return {reinterpret_cast<const char*>(data.data()), static_cast<size_t>(end - data.begin())};
}

std::optional<TavPngText> ReadPngText(std::string_view type, std::span<const uint8_t> data)
{
    const std::string_view keyword = PngTextKeyword(data);
    if (keyword.empty())
        return std::nullopt;
    TavPngText text;
    text.type = type;
    text.keyword = keyword;
    // A keyword that is not empty was found by its zero byte, so skipping one more stays inside
    // data; rest may be empty.
    std::span<const uint8_t> rest = data.subspan(keyword.size() + 1);
    std::optional<std::string> read;
    if (type == "tEXt") {
        read = AsText(rest);
    } else if (type == "zTXt") {
        // Deflate is the one compression method there is.
        if (!rest.empty() && rest[0] == 0)
            read = InflatedText(rest.subspan(1));
    } else if (type == "iTXt" && rest.size() >= 2 && rest[0] <= 1 && rest[1] == 0) {
        text.compressed = rest[0] == 1;
        rest = rest.subspan(2);
        std::optional<std::string> language = TakeTerminated(rest);
        // Each call moves rest past one field, so the order must be that of the chunk: language,
        // translated keyword, then the text that is left.
        std::optional<std::string> translated = language ? TakeTerminated(rest) : std::nullopt;
        if (translated) {
            text.language = std::move(*language);
            text.translated = std::move(*translated);
            read = text.compressed ? InflatedText(rest) : AsText(rest);
        }
    }
    // Also reached with a type other than the three, for which nothing was read.
    if (!read)
        return std::nullopt;
    text.text = std::move(*read);
    return text;
}

std::vector<uint8_t> PngTextData(const TavPngText& text)
{
    Bytes data(text.keyword.begin(), text.keyword.end());
    data.push_back(0);
    if (text.type == "zTXt") {
        // The compression method, which ReadPngText requires to be 0.
        data.push_back(0);
        const Bytes compressed = Deflated(text.text);
        data.insert(data.end(), compressed.begin(), compressed.end());
    } else if (text.type == "iTXt") {
        // The compression flag, then the method, which is written as 0 for uncompressed text too.
        data.insert(data.end(), {static_cast<uint8_t>(text.compressed), 0});
        Append(data, text.language);
        data.push_back(0);
        Append(data, text.translated);
        data.push_back(0);
        if (text.compressed) {
            const Bytes compressed = Deflated(text.text);
            data.insert(data.end(), compressed.begin(), compressed.end());
        } else {
            Append(data, text.text);
        }
    } else {
        Append(data, text.text);
    }
    return data;
}

std::optional<std::vector<uint8_t>> RawProfileBytes(std::string_view text)
{
    // The text must open with a newline; the name is what follows up to the next one. It is not
    // checked here, so callers choose profiles by other means.
    const size_t nameEnd = text.starts_with('\n') ? text.find('\n', 1) : std::string_view::npos;
    if (nameEnd == std::string_view::npos)
        return std::nullopt;
    // The length may be padded with spaces, which from_chars does not skip.
    const size_t lengthAt = text.find_first_not_of(' ', nameEnd + 1);
    if (lengthAt == std::string_view::npos)
        return std::nullopt;
    size_t length = 0;
    const auto [lengthEnd, error] = std::from_chars(text.data() + lengthAt, text.data() + text.size(), length);
    // Each byte takes two digits, so a length above half the text cannot be met. Refusing it here
    // keeps a false length from reserving a huge buffer.
    if (error != std::errc() || lengthEnd == text.data() + text.size() || *lengthEnd != '\n' || length > text.size() / 2)
        return std::nullopt;
    Bytes bytes;
    bytes.reserve(length);
    int high = -1;
    for (const char c : text.substr(static_cast<size_t>(lengthEnd - text.data()))) {
        if (IsSpace(c))
            continue;
        const int value = HexValue(c);
        if (value < 0)
            return std::nullopt;
        if (high < 0) {
            high = value;
        } else {
            // "4" then "9" gives 0x49. Whitespace is skipped even between the two digits.
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    // A digit without its partner is refused, as is a count that differs from the stated length.
    if (high >= 0 || bytes.size() != length)
        return std::nullopt;
    return bytes;
}

std::string RawProfileText(std::string_view name, std::span<const uint8_t> bytes)
{
    constexpr char kDigits[] = "0123456789abcdef";
    char length[24];
    // Padded on the left to eight columns; a longer number takes more, and the buffer holds the 20
    // digits of the largest 64-bit size.
    std::snprintf(length, sizeof length, "%8zu", bytes.size());
    std::string text = "\n" + std::string(name) + "\n" + length;
    // Two digits a byte, a newline before each line and one at the end: 73 bytes take 146 digits
    // and 4 newlines.
    text.reserve(text.size() + bytes.size() * 2 + bytes.size() / kRawProfileLine + 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % kRawProfileLine == 0)
            text += '\n';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xf];
    }
    // With no bytes the loop adds nothing, and this newline ends the length line, which
    // RawProfileBytes insists on.
    return text + '\n';
}

} // namespace TAVLib
