#include "core/TavVarText.h"

#include "core/TavTextUtil.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

namespace TAVLib {

using namespace std::literals;

namespace {

enum class CommentCode { Ascii, Jis, Unicode };

// The views are made from sv literals, which carry their length and so keep embedded zeros.
// "JIS\0\0\0\0\0"sv is 8 bytes long and all 8 must match; as a plain C string it would end after
// "JIS".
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

// Must be exactly kPrefixSize bytes long, as must kUnicodePrefix: GetCount adds kPrefixSize, while
// GetData copies size() bytes.
constexpr std::string_view kWrittenPrefix = "ASCII\0\0\0"sv;
constexpr std::string_view kUnicodePrefix = "UNICODE\0"sv;
constexpr std::string_view kJisText = "Unsupported JIS string";
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The match is case-sensitive and null means an unknown code. The pointer leads into the constant
// table, so it stays valid and nobody has to free it.
const CommentPrefix* FindCommentPrefix(std::string_view raw)
{
    for (const CommentPrefix& prefix : kCommentPrefixes) {
        if (raw.starts_with(prefix.bytes))
            return &prefix;
    }
    return nullptr;
}

// A limit of 0 or less means no limit, and one past the end yields the whole text because substr
// stops there. The limit counts bytes of the stored text. The result is a view into the argument,
// which callers must copy before that text goes away.
std::string_view TextPrefix(std::string_view text, int32_t maxItems)
{
    return maxItems > 0 ? text.substr(0, static_cast<size_t>(maxItems)) : text;
}

// Without a zero, find gives npos and substr then returns the whole text.
std::string_view CutAtZero(std::string_view text) { return text.substr(0, text.find('\0')); }

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 in the byte order up to the first zero unit (an odd last byte is ignored) as UTF-8;
// unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, int byteOrder)
{
    // The offset of the low byte within each pair. For 'A', big-endian data holds 00 41 and low is
    // 1; little-endian data holds 41 00 and low is 0. Both give 0x0041.
    const size_t low = byteOrder == TavBigEndian ? 1 : 0;
    const auto unitAt = [&](size_t i) {
        return static_cast<char16_t>(uint8_t(bytes[2 * i + low]) | uint8_t(bytes[2 * i + 1 - low]) << 8);
    };
    const size_t units = bytes.size() / 2;
    std::string out;
    // The range test has to come first, because unitAt does not check its index.
    for (size_t i = 0; i < units && unitAt(i) != 0; ++i) {
        const char16_t unit = unitAt(i);
        char32_t c = unit;
        // Joins a surrogate pair and steps over its second half with ++i. D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate in the last unit has no partner to
        // read and falls to the replacement branch.
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1)))
            c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(unitAt(++i)) - 0xDC00);
        else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            c = kReplacementCharacter;
        AppendUtf8(out, c);
    }
    return out;
}

// The UTF-16 units of valid UTF-8 text, or nothing when it is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text)
{
    std::u16string units;
    for (size_t i = 0; i < text.size();) {
        const auto lead = uint8_t(text[i]);
        // The lead byte's top bits give the sequence length. 0 marks a byte that cannot start a
        // character: a continuation byte (0x80 to 0xBF) or 0xF8 and above.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        // Masks off the length bits: 0x1F, 0x0F and 0x07 remain for lengths 2, 3 and 4. For E2 82
        // AC, c starts as 2, becomes 0x82 and ends as 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = uint8_t(text[i + k]);
            if ((next >> 6) != 0x2)
                return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        // The lowest code point that needs each length, indexed by length. It rejects overlong
        // forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        if (c >= 0x10000) {
            // The reverse of the joining in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600, whose
            // upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
        i += length;
    }
    return units;
}

bool IsAscii(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return uint8_t(c) < 0x80; });
}

} // namespace

// Text beyond ASCII goes out under EXIF's Unicode code, which readers decode; other bytes that are
// no UTF-8 stay as they were read, under the ASCII code.
std::optional<std::u16string> CTavVarExifComment::UnicodeUnits() const
{
    // ASCII text has to be caught first: it is valid UTF-8 as well, so Utf8ToUtf16 would accept it
    // and the comment would be written at two bytes a character. Empty text counts as ASCII.
    return IsAscii(m_text) ? std::nullopt : Utf8ToUtf16(m_text);
}

int32_t CTavVarExifComment::GetCount() const
{
    const std::optional<std::u16string> units = UnicodeUnits();
    // "abc" gives 8 + 3 = 11. A lone U+00E9 is two bytes in m_text but one UTF-16 unit, so it
    // gives 8 + 2 = 10.
    return kPrefixSize + static_cast<int32_t>(units ? units->size() * 2 : m_text.size());
}

int CTavVarExifComment::Compare(const CTavVar& other) const
{
    // This test must precede the static_cast, which checks nothing itself. A value of another
    // class yields 0.
    if (!IsClass(&other, ClassInfo))
        return 0;
    return m_text.compare(static_cast<const CTavVarExifComment&>(other).m_text);
}

bool CTavVarExifComment::SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder)
{
    // count bytes are read from data, so dataSize must cover them, and both must cover the prefix.
    // Refused data leaves the earlier text in place. A count of exactly 8 is accepted and has an
    // empty body.
    if (!data || dataSize < count || dataSize < kPrefixSize || count < kPrefixSize)
        return false;
    const std::string_view raw(static_cast<const char*>(data), static_cast<size_t>(count));
    const CommentPrefix* prefix = FindCommentPrefix(raw.substr(0, kPrefixSize));
    if (!prefix)
        return false;
    const std::string_view body = raw.substr(kPrefixSize);
    switch (prefix->code) {
    case CommentCode::Ascii:
        // The body begins after all 8 prefix bytes even though only "ASCII" was matched. A comment
        // filled with zeros also arrives here and becomes empty text.
        m_text = CutAtZero(body);
        break;
    case CommentCode::Jis:
        // JIS bytes are not decoded; this fixed sentence becomes the value's text.
        m_text = kJisText;
        break;
    case CommentCode::Unicode:
        m_text = Utf16ToUtf8(body, byteOrder);
        break;
    }
    return true;
}

bool CTavVarExifComment::GetData(void* buffer, int32_t bufferSize, int byteOrder) const
{
    // The copies below fill GetCount() bytes and check nothing themselves, so the buffer must be
    // measured first.
    if (!buffer || bufferSize < GetSize())
        return false;
    auto* bytes = static_cast<char*>(buffer);
    const std::optional<std::u16string> units = UnicodeUnits();
    if (!units) {
        std::memcpy(bytes, kWrittenPrefix.data(), kWrittenPrefix.size());
        std::memcpy(bytes + kWrittenPrefix.size(), m_text.data(), m_text.size());
        return true;
    }
    std::memcpy(bytes, kUnicodePrefix.data(), kUnicodePrefix.size());
    const size_t low = byteOrder == TavBigEndian ? 1 : 0;
    for (size_t i = 0; i < units->size(); ++i) {
        // Mirrors unitAt in Utf16ToUtf8: U+00E9 goes out as 00 E9 in big-endian order and as E9 00
        // otherwise. Neither a byte order mark nor a closing zero is added, which GetCount relies
        // on.
        bytes[kPrefixSize + 2 * i + low] = static_cast<char>((*units)[i] & 0xFF);
        bytes[kPrefixSize + 2 * i + 1 - low] = static_cast<char>((*units)[i] >> 8);
    }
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

// Delegates to the default constructor, which sets the type code; a count of 0 or less leaves the
// text empty.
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
    // Going through signed char gives one answer on every platform, whether plain char is signed
    // or not: byte 0xE9 reads as -23.
    out = static_cast<signed char>(m_text[static_cast<size_t>(index)]);
    return true;
}

bool CTavVarXmpText::SetAt(int32_t value, int32_t index)
{
    if (index < 0 || index >= GetCount())
        return false;
    // Keeps the low 8 bits of value: 321 (0x141) stores 0x41, 'A'.
    m_text[static_cast<size_t>(index)] = static_cast<char>(value);
    return true;
}

bool CTavVarXmpText::SetData(const void* data, int32_t dataSize, int32_t count, int)
{
    // A count of 0 is accepted and empties the text; refused data leaves it as it was.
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
    // Vectors compare item by item and the first difference decides: {"a", "c"} is greater than
    // {"a", "b", "z"} although it is shorter.
    return m_items < items ? -1 : m_items == items ? 0 : 1;
}

bool CTavVarXmpArray::SetData(const void* data, int32_t dataSize, int32_t count, int)
{
    // Uses the same 8 bytes per item that GetSize reports. The product is taken in 64 bits because
    // 300000000 items would give 2400000000, beyond int32_t.
    if (!data || count < 0 || int64_t(dataSize) < int64_t(count) * 8)
        return false;
    // data must point to constructed std::string objects, not to characters. They are copied, so
    // the caller keeps its own.
    const std::span items(static_cast<const std::string*>(data), static_cast<size_t>(count));
    // With {"c"} already held, setting {"a", "b"} gives {"a", "b", "c"}. A caller that wants to
    // replace the items uses SetItems.
    m_items.insert(m_items.begin(), items.begin(), items.end());
    return true;
}

bool CTavVarXmpArray::GetData(void*, int32_t, int) const { return false; }

// Items that hold the separator or start with a quote are quoted, so the text splits back into them.
bool CTavVarXmpArray::GetText(std::string& out, int32_t) const
{
    out = JoinListItems(m_items);
    return true;
}

bool CTavVarXmpArray::SetText(std::string_view text, int32_t)
{
    m_items = SplitListItems(text);
    return true;
}

} // namespace TAVLib
