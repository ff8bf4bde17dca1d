#include "core/TavVarText.h"

#include <cstring>
#include <span>

namespace TAVLib {

using namespace std::literals;

namespace {

enum class CommentCode { Ascii, Jis, Unicode };

struct CommentPrefix {
    std::string_view bytes;
    CommentCode code;
};

// Matched against the start of the 8 prefix bytes; only the name of "ASCII" is examined.
constexpr CommentPrefix kCommentPrefixes[] = {
    {"ASCII"sv, CommentCode::Ascii},
    {"JIS\0\0\0\0\0"sv, CommentCode::Jis},
    {"UNICODE\0"sv, CommentCode::Unicode},
    {"Unicode\0"sv, CommentCode::Unicode},
    // EXIF's "undefined" code: cameras (Canon among them) fill the whole comment with zero bytes.
    {"\0\0\0\0\0\0\0\0"sv, CommentCode::Ascii},
};

constexpr std::string_view kWrittenPrefix = "ASCII\0\0\0"sv;
constexpr std::string_view kJisText = "Unsupported JIS string";
constexpr char32_t kReplacementCharacter = 0xFFFD;

const CommentPrefix* FindCommentPrefix(std::string_view raw)
{
    for (const CommentPrefix& prefix : kCommentPrefixes) {
        if (raw.starts_with(prefix.bytes))
            return &prefix;
    }
    return nullptr;
}

std::string_view TextPrefix(std::string_view text, int32_t maxItems)
{
    return maxItems > 0 ? text.substr(0, static_cast<size_t>(maxItems)) : text;
}

std::string_view CutAtZero(std::string_view text) { return text.substr(0, text.find('\0')); }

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

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Little-endian UTF-16 up to the first zero unit (an odd last byte is ignored) as UTF-8;
// unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes)
{
    const auto unitAt = [&](size_t i) {
        return static_cast<char16_t>(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    };
    const size_t units = bytes.size() / 2;
    std::string out;
    for (size_t i = 0; i < units && unitAt(i) != 0; ++i) {
        const char16_t unit = unitAt(i);
        char32_t c = unit;
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1)))
            c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(unitAt(++i)) - 0xDC00);
        else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            c = kReplacementCharacter;
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace

int CTavVarExifComment::Compare(const CTavVar& other) const
{
    if (!IsClass(&other, ClassInfo))
        return 0;
    return m_text.compare(static_cast<const CTavVarExifComment&>(other).m_text);
}

bool CTavVarExifComment::SetData(const void* data, int32_t dataSize, int32_t count, int)
{
    if (!data || dataSize < count || dataSize < kPrefixSize || count < kPrefixSize)
        return false;
    const std::string_view raw(static_cast<const char*>(data), static_cast<size_t>(count));
    const CommentPrefix* prefix = FindCommentPrefix(raw.substr(0, kPrefixSize));
    if (!prefix)
        return false;
    const std::string_view body = raw.substr(kPrefixSize);
    switch (prefix->code) {
    case CommentCode::Ascii:
        m_text = CutAtZero(body);
        break;
    case CommentCode::Jis:
        m_text = kJisText;
        break;
    case CommentCode::Unicode:
        m_text = Utf16LeToUtf8(body);
        break;
    }
    return true;
}

bool CTavVarExifComment::GetData(void* buffer, int32_t bufferSize, int) const
{
    if (!buffer || bufferSize < GetSize())
        return false;
    auto* bytes = static_cast<char*>(buffer);
    std::memcpy(bytes, kWrittenPrefix.data(), kWrittenPrefix.size());
    std::memcpy(bytes + kWrittenPrefix.size(), m_text.data(), m_text.size());
    return true;
}

bool CTavVarExifComment::GetText(std::string& out, int32_t maxItems) const
{
    out = TextPrefix(m_text, maxItems);
    return true;
}

bool CTavVarExifComment::SetText(std::string_view text, int32_t maxItems)
{
    m_text = TextPrefix(text, maxItems);
    return true;
}

CTavVarXmpText::CTavVarXmpText(int32_t count, char fill) : CTavVarXmpText()
{
    if (count > 0)
        m_text.assign(static_cast<size_t>(count), fill);
}

int CTavVarXmpText::Compare(const CTavVar& other) const
{
    if (!IsClass(&other, ClassInfo))
        return 0;
    return m_text.compare(static_cast<const CTavVarXmpText&>(other).m_text);
}

bool CTavVarXmpText::GetAt(int32_t& out, int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return false;
    out = static_cast<signed char>(m_text[static_cast<size_t>(index)]);
    return true;
}

bool CTavVarXmpText::SetAt(int32_t value, int32_t index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_text[static_cast<size_t>(index)] = static_cast<char>(value);
    return true;
}

bool CTavVarXmpText::SetData(const void* data, int32_t dataSize, int32_t count, int)
{
    if (!data || count < 0 || count > dataSize)
        return false;
    m_text = CutAtZero(std::string_view(static_cast<const char*>(data), static_cast<size_t>(count)));
    return true;
}

// The raw size is 0: nothing to write.
bool CTavVarXmpText::GetData(void* buffer, int32_t, int) const { return buffer != nullptr; }

bool CTavVarXmpText::GetText(std::string& out, int32_t maxItems) const
{
    out = TextPrefix(m_text, maxItems);
    return true;
}

bool CTavVarXmpText::SetText(std::string_view text, int32_t maxItems)
{
    m_text = TextPrefix(text, maxItems);
    return true;
}

int CTavVarXmpArray::Compare(const CTavVar& other) const
{
    if (!IsClass(&other, ClassInfo))
        return 0;
    const auto& items = static_cast<const CTavVarXmpArray&>(other).m_items;
    return m_items < items ? -1 : m_items == items ? 0 : 1;
}

bool CTavVarXmpArray::SetData(const void* data, int32_t dataSize, int32_t count, int)
{
    if (!data || count < 0 || int64_t(dataSize) < int64_t(count) * 8)
        return false;
    const std::span items(static_cast<const std::string*>(data), static_cast<size_t>(count));
    m_items.insert(m_items.begin(), items.begin(), items.end());
    return true;
}

bool CTavVarXmpArray::GetData(void*, int32_t, int) const { return false; }

bool CTavVarXmpArray::GetText(std::string& out, int32_t) const
{
    out.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            out += "; ";
        out += m_items[i];
    }
    return true;
}

bool CTavVarXmpArray::SetText(std::string_view text, int32_t)
{
    m_items.clear();
    if (text.empty())
        return true;
    constexpr std::string_view kSeparator = "; ";
    for (size_t start = 0;;) {
        const size_t end = text.find(kSeparator, start);
        m_items.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return true;
        start = end + kSeparator.size();
    }
}

} // namespace TAVLib
