/*
 * Turns plain numbers, fractions and character strings into raw bytes and text and back. One set
 * of array methods serves each numeric kind: SetData and GetData walk the elements through
 * ReadElement and WriteElement, while GetText and SetText go through FormatElement and
 * ParseElement, with overload resolution on the element type picking the codec. Text values bypass
 * these codecs and work on the character string directly. Loads check sizes or parse results
 * before they replace the stored value, so a refused input leaves the old one in place.
 */
#include "core/TavVarPlain.h"

#include "core/TavTextUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace TAVLib {

namespace {

// The slash is left out on purpose: "1/250" has to reach ParseFraction as one token.
constexpr std::string_view kArraySeparators = " ,\t\n";

// Assembles the value byte by byte, so p needs no alignment and the host's own byte order plays no
// part. Any order other than TavBigEndian is read as little-endian.
uint32_t ReadU32(const uint8_t* p, int byteOrder)
{
    if (byteOrder == TavBigEndian)
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void WriteU32(uint8_t* p, uint32_t v, int byteOrder)
{
    for (int i = 0; i < 4; ++i) {
        // The shift picks which byte of v goes out next: big-endian runs 24, 16, 8, 0 and
        // little-endian 0, 8, 16, 24. So 0x11223344 is stored as 11 22 33 44 or as 44 33 22 11.
        const int shift = byteOrder == TavBigEndian ? 24 - 8 * i : 8 * i;
        p[i] = static_cast<uint8_t>(v >> shift);
    }
}

// Raw element codecs, one overload per element type.
void ReadElement(const uint8_t* p, int, uint8_t& e) { e = *p; }
void ReadElement(const uint8_t* p, int, int8_t& e) { e = static_cast<int8_t>(*p); }
void ReadElement(const uint8_t* p, int order, uint16_t& e)
{
    e = order == TavBigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}
void ReadElement(const uint8_t* p, int order, int16_t& e)
{
    uint16_t raw;
    ReadElement(p, order, raw);
    // Going through the unsigned overload leaves the sign to this cast: big-endian bytes FF FE
    // give 0xFFFE, which becomes -2.
    e = static_cast<int16_t>(raw);
}
void ReadElement(const uint8_t* p, int order, uint32_t& e) { e = ReadU32(p, order); }
void ReadElement(const uint8_t* p, int order, int32_t& e) { e = static_cast<int32_t>(ReadU32(p, order)); }
void ReadElement(const uint8_t* p, int order, TavRational& e)
{
    // A fraction takes eight raw bytes, numerator first. The byte order applies within each half
    // and never swaps the halves.
    e = {ReadU32(p, order), ReadU32(p + 4, order)};
}
void ReadElement(const uint8_t* p, int order, TavSRational& e)
{
    e = {static_cast<int32_t>(ReadU32(p, order)), static_cast<int32_t>(ReadU32(p + 4, order))};
}

void WriteElement(uint8_t* p, int, uint8_t e) { *p = e; }
void WriteElement(uint8_t* p, int order, uint16_t e)
{
    p[0] = static_cast<uint8_t>(order == TavBigEndian ? e >> 8 : e);
    p[1] = static_cast<uint8_t>(order == TavBigEndian ? e : e >> 8);
}
void WriteElement(uint8_t* p, int, int8_t e) { *p = static_cast<uint8_t>(e); }
void WriteElement(uint8_t* p, int order, int16_t e) { WriteElement(p, order, static_cast<uint16_t>(e)); }
void WriteElement(uint8_t* p, int order, uint32_t e) { WriteU32(p, e, order); }
void WriteElement(uint8_t* p, int order, int32_t e) { WriteU32(p, static_cast<uint32_t>(e), order); }
void WriteElement(uint8_t* p, int order, TavRational e)
{
    WriteU32(p, e.numerator, order);
    WriteU32(p + 4, e.denominator, order);
}
void WriteElement(uint8_t* p, int order, TavSRational e)
{
    WriteU32(p, static_cast<uint32_t>(e.numerator), order);
    WriteU32(p + 4, static_cast<uint32_t>(e.denominator), order);
}

// Euclid's algorithm: the larger number is reduced by the smaller until one is zero, and the sum
// is then the other one. For 12 and 18, b becomes 6, then a becomes 0, and 6 is returned. Gcd(0,
// 5) is 5, so a zero fraction prints as 0/1. The result is zero only when both arguments are,
// which the callers rule out by testing the denominator before they divide.
uint32_t Gcd(uint32_t a, uint32_t b)
{
    while (a != 0 && b != 0) {
        if (a > b)
            a %= b;
        else
            b %= a;
    }
    return a + b;
}

template <class Integer>
void AppendDecimal(std::string& out, Integer value)
{
    // The longest value passed here is -2147483648 with 11 characters, so to_chars cannot run out
    // of room and its error code need not be looked at.
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Text of one element; the byte kinds print hexadecimal ("%2X"), the others decimal. Large
// arrays (maker notes, previews) print thousands of these, hence no printf.
void FormatElement(std::string& out, uint8_t e)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    // Values below 16 are padded with a space rather than a zero, which keeps columns aligned: 5
    // prints as " 5" and 31 as "1F".
    out += e < 16 ? ' ' : kHex[e >> 4];
    out += kHex[e & 15];
}
void FormatElement(std::string& out, int8_t e) { AppendDecimal(out, int{e}); }
void FormatElement(std::string& out, int16_t e) { AppendDecimal(out, e); }
void FormatElement(std::string& out, uint16_t e) { AppendDecimal(out, e); }
void FormatElement(std::string& out, uint32_t e) { AppendDecimal(out, e); }
void FormatElement(std::string& out, int32_t e) { AppendDecimal(out, e); }
template <class Fraction>
void AppendFraction(std::string& out, Fraction numerator, Fraction denominator)
{
    AppendDecimal(out, numerator);
    out += '/';
    AppendDecimal(out, denominator);
}
void FormatElement(std::string& out, TavRational e)
{
    if (e.denominator == 0) {
        out += "<infinite>";
        return;
    }
    const uint32_t divisor = Gcd(e.numerator, e.denominator);
    AppendFraction(out, e.numerator / divisor, e.denominator / divisor);
}
void FormatElement(std::string& out, TavSRational e)
{
    if (e.denominator == 0) {
        out += "<infinite>";
        return;
    }
    // llabs widens first, because the magnitude of -2147483648 does not fit in an int32_t but does
    // fit in a uint32_t. The divisor is a signed 64-bit number so that the divisions below stay
    // signed; an unsigned 32-bit one would turn a negative numerator into a huge positive number.
    // Signs stay where they were: -6/4 prints as -3/2 and 3/-6 as 1/-2.
    const int64_t divisor = Gcd(static_cast<uint32_t>(std::llabs(e.numerator)), static_cast<uint32_t>(std::llabs(e.denominator)));
    AppendFraction(out, static_cast<int32_t>(e.numerator / divisor), static_cast<int32_t>(e.denominator / divisor));
}

// A token is a number only when all of it is: "0x19", "46,5" or "-1" for an unsigned element
// would otherwise store something else than what was typed. Bytes are read as the hexadecimal
// they are printed in, so that an exported byte value imports unchanged.
template <class Number>
bool ParseWhole(std::string_view token, Number& e, int base = 10)
{
    // A plus sign is a number's own, though from_chars refuses it.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-')
        token.remove_prefix(1);
    const char* end = token.data() + token.size();
    const auto [ptr, error] = std::from_chars(token.data(), end, e, base);
    // Both tests are needed. The error code catches an empty token and a value out of range, such
    // as 70000 for a uint16_t; the pointer test catches trailing characters, as in "12abc", where
    // from_chars succeeds but stops early.
    return error == std::errc() && ptr == end;
}
// Base 16 means "10" is stored as sixteen, and "100" is refused because it exceeds a byte.
bool ParseElement(std::string_view token, uint8_t& e) { return ParseWhole(token, e, 16); }
bool ParseElement(std::string_view token, int8_t& e) { return ParseWhole(token, e); }
bool ParseElement(std::string_view token, uint16_t& e) { return ParseWhole(token, e); }
bool ParseElement(std::string_view token, int16_t& e) { return ParseWhole(token, e); }
bool ParseElement(std::string_view token, uint32_t& e) { return ParseWhole(token, e); }
bool ParseElement(std::string_view token, int32_t& e) { return ParseWhole(token, e); }
// "n/d", or a whole number n meaning n/1.
template <class Fraction, class Part>
bool ParseFraction(std::string_view token, Fraction& e)
{
    // Without a slash, find returns npos and substr(0, npos) is the whole token, so "5" becomes
    // 5/1. A slash with nothing behind it is refused, since the empty denominator does not parse.
    // "5/0" is accepted and prints as "<infinite>".
    const size_t slash = token.find('/');
    Part numerator{}, denominator = 1;
    if (!ParseWhole(token.substr(0, slash), numerator) ||
        (slash != std::string_view::npos && !ParseWhole(token.substr(slash + 1), denominator)))
        return false;
    e = {numerator, denominator};
    return true;
}
bool ParseElement(std::string_view token, TavRational& e) { return ParseFraction<TavRational, uint32_t>(token, e); }
bool ParseElement(std::string_view token, TavSRational& e) { return ParseFraction<TavSRational, int32_t>(token, e); }

// Sizes in the raw data, which SetData and GetData use as their stride. The argument's value is
// ignored; its type selects the overload.
constexpr int32_t RawSize(int8_t) { return 1; }
constexpr int32_t RawSize(int16_t) { return 2; }
constexpr int32_t RawSize(uint8_t) { return 1; }
constexpr int32_t RawSize(uint16_t) { return 2; }
constexpr int32_t RawSize(uint32_t) { return 4; }
constexpr int32_t RawSize(int32_t) { return 4; }
constexpr int32_t RawSize(TavRational) { return 8; }
constexpr int32_t RawSize(TavSRational) { return 8; }

int CompareQuotients(double a, double b) { return a == b ? 0 : (a < b ? -1 : 1); }

} // namespace

double RationalToDouble(const TavRational& r)
{
    // Testing the numerator first makes 0/0 come out as 0.0 instead of NaN, which would equal
    // nothing in CompareQuotients. A nonzero numerator over zero gives infinity.
    return r.numerator == 0 ? 0.0 : double(r.numerator) / double(r.denominator);
}

double RationalToDouble(const TavSRational& r)
{
    return r.numerator == 0 ? 0.0 : double(r.numerator) / double(r.denominator);
}

// Orders two values by their first elements alone; later elements have no influence on the result.
template <class Derived, class Element, uint16_t Code>
int CTavVarArray<Derived, Element, Code>::Compare(const CTavVar& other) const
{
    if constexpr (std::is_integral_v<Element>) {
        // A signed long is compared only with another signed long. The other integer kinds accept
        // any value whose GetAt delivers a first element.
        if (Code == TavTypeSLong && other.GetType() != TavTypeSLong)
            return 1;
        int32_t theirs = 0;
        if (!other.GetAt(theirs, 0))
            return 1;
        int32_t mine = 0;
        if (!GetAt(mine, 0))
            return -1;
        return static_cast<int>(static_cast<uint32_t>(mine) - static_cast<uint32_t>(theirs));
    } else {
        // This check also guards the static_cast below: fractions are compared only within their
        // own class.
        if (!IsClass(&other, Derived::ClassInfo))
            return 1;
        const auto& theirs = static_cast<const Derived&>(other).m_elements;
        if (m_elements.empty() || theirs.empty())
            return m_elements.empty() == theirs.empty() ? 0 : (m_elements.empty() ? -1 : 1);
        // Narrowing to float lets fractions that differ by mere rounding compare equal: 1/3 and
        // 333333333/1000000000 become the same float.
        return CompareQuotients(float(RationalToDouble(m_elements[0])), float(RationalToDouble(theirs[0])));
    }
}

template <class Derived, class Element, uint16_t Code>
bool CTavVarArray<Derived, Element, Code>::GetAt(int32_t& out, int32_t index) const
{
    // Fraction kinds have no integer form and refuse, so an integer value compared with a fraction
    // gets 1 from Compare.
    if constexpr (std::is_integral_v<Element>) {
        if (index < 0 || index >= GetCount())
            return false;
        out = static_cast<int32_t>(m_elements[static_cast<size_t>(index)]);
        return true;
    } else {
        (void)out;
        (void)index;
        return false;
    }
}

template <class Derived, class Element, uint16_t Code>
bool CTavVarArray<Derived, Element, Code>::SetAt(int32_t value, int32_t index)
{
    if constexpr (std::is_integral_v<Element>) {
        // SetAt replaces existing elements only; it never grows the array, so an index equal to
        // the count is refused.
        if (index < 0 || index >= GetCount())
            return false;
        m_elements[static_cast<size_t>(index)] = static_cast<Element>(value);
        return true;
    } else {
        (void)value;
        (void)index;
        return false;
    }
}

template <class Derived, class Element, uint16_t Code>
bool CTavVarArray<Derived, Element, Code>::SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder)
{
    const int32_t elementSize = RawSize(Element{});
    // The product is formed in 64 bits because a large count would overflow 32: 536870912
    // fractions of 8 bytes make 4294967296. The test comes before the resize, so a bad count
    // neither allocates memory nor disturbs the stored elements.
    if (!data || count < 0 || int64_t(dataSize) < int64_t(count) * elementSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_elements.resize(static_cast<size_t>(count));
    // Maker-note dumps run to kilobytes: bytes are taken whole.
    if constexpr (sizeof(Element) == 1) {
        // Single bytes have no byte order, and signed ones keep their bit pattern through the
        // cast.
        std::copy(bytes, bytes + count, reinterpret_cast<uint8_t*>(m_elements.data()));
        return true;
    }
    for (int32_t i = 0; i < count; ++i)
        ReadElement(bytes + int64_t(i) * elementSize, byteOrder, m_elements[static_cast<size_t>(i)]);
    return true;
}

template <class Derived, class Element, uint16_t Code>
bool CTavVarArray<Derived, Element, Code>::GetData(void* buffer, int32_t bufferSize, int byteOrder) const
{
    const int32_t elementSize = RawSize(Element{});
    // The whole size is checked up front, so a buffer that is too small is left unwritten. An
    // empty array still needs a non-null buffer to succeed.
    if (!buffer || int64_t(bufferSize) < int64_t(GetCount()) * elementSize)
        return false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < m_elements.size(); ++i)
        WriteElement(bytes + i * static_cast<size_t>(elementSize), byteOrder, m_elements[i]);
    return true;
}

template <class Derived, class Element, uint16_t Code>
bool CTavVarArray<Derived, Element, Code>::GetText(std::string& out, int32_t maxItems) const
{
    if (!this->IsValid())
        return false;
    out.clear();
    int32_t shown = GetCount();
    // Zero or a negative maxItems shows everything.
    if (maxItems > 0 && maxItems < shown)
        shown = maxItems;
    // Four characters per element is only an estimate to save reallocations; longer numbers still
    // fit, as the string grows.
    out.reserve(static_cast<size_t>(shown) * 4);
    for (int32_t i = 0; i < shown; ++i) {
        if (i > 0)
            out += ' ';
        FormatElement(out, m_elements[static_cast<size_t>(i)]);
    }
    // Marks shortened text: five shorts 1 to 5 with maxItems 3 give "1 2 3 ...". Such text cannot
    // be read back through SetText, because "..." is not a number.
    if (shown < GetCount())
        out += " ...";
    return true;
}

template <class Derived, class Element, uint16_t Code>
bool CTavVarArray<Derived, Element, Code>::SetText(std::string_view text, int32_t)
{
    // Tokens replace the elements from the first on; one that does not parse refuses the whole text.
    std::vector<Element> elements = m_elements;
    size_t index = 0;
    const bool parsed = ForEachToken(text, kArraySeparators, [&](const std::string& token) {
        Element element{};
        if (!ParseElement(token, element))
            return false;
        // Surplus tokens extend the array, and elements beyond the last token stay: "7 8" over 1 2
        // 3 gives 7 8 3.
        if (index == elements.size())
            elements.push_back(element);
        else
            elements[index] = element;
        ++index;
        return true;
    });
    // All work so far was on the copy, so returning here leaves m_elements unchanged.
    if (!parsed || elements.empty())
        return false;
    m_elements = std::move(elements);
    return true;
}

// The template bodies are in this source file, so each kind has to be instantiated here for other
// sources to link against it. A new element type also needs its own ReadElement, WriteElement,
// FormatElement, ParseElement and RawSize overloads.
template class CTavVarArray<CTavVarByte, uint8_t, TavTypeByte>;
template class CTavVarArray<CTavVarUndefined, uint8_t, TavTypeUndefined>;
template class CTavVarArray<CTavVarSByte, int8_t, TavTypeSByte>;
template class CTavVarArray<CTavVarShort, uint16_t, TavTypeShort>;
template class CTavVarArray<CTavVarSShort, int16_t, TavTypeSShort>;
template class CTavVarArray<CTavVarLong, uint32_t, TavTypeLong>;
template class CTavVarArray<CTavVarSLong, int32_t, TavTypeSLong>;
template class CTavVarArray<CTavVarRational, TavRational, TavTypeRational>;
template class CTavVarArray<CTavVarSRational, TavSRational, TavTypeSRational>;

// Null data with a positive size gives that many zero bytes; a size of zero or less leaves the
// value empty.
CTavVarByte::CTavVarByte(const void* data, int32_t size)
{
    if (size <= 0)
        return;
    if (data)
        m_elements.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    else
        m_elements.assign(static_cast<size_t>(size), 0);
}

void CTavVarUndefined::SetBytes(const void* data, int32_t size)
{
    // Clearing comes before the size test, so a size of zero or less empties the value instead of
    // keeping the old bytes.
    m_elements.clear();
    if (size <= 0)
        return;
    if (data)
        m_elements.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    else
        m_elements.assign(static_cast<size_t>(size), 0);
}

namespace {

std::string_view Prefix(std::string_view text, int32_t maxItems)
{
    // substr stops at the end of the text, so maxItems may exceed its length.
    return maxItems > 0 ? text.substr(0, static_cast<size_t>(maxItems)) : text;
}

std::string_view CutAtZero(std::string_view text) { return text.substr(0, text.find('\0')); }

} // namespace

CTavVarAscii::CTavVarAscii(int32_t count, char fill) : CTavVarAscii()
{
    if (count > 0)
        m_text.assign(static_cast<size_t>(count), fill);
}

CTavVarAscii::CTavVarAscii(std::string_view text, int32_t length) : CTavVarAscii()
{
    // The length limit applies before the cut at the first zero: the five characters a, b, zero,
    // c, d with length 4 are stored as "ab".
    m_text = CutAtZero(Prefix(text, length));
}

int CTavVarAscii::Compare(const CTavVar& other) const
{
    if (!IsClass(&other, ClassInfo))
        return 0;
    return m_text.compare(static_cast<const CTavVarAscii&>(other).m_text);
}

bool CTavVarAscii::GetAt(int32_t& out, int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return false;
    // The cast through signed char gives the same result whether or not the platform's char is
    // signed: byte 0xE9 is always -23.
    out = static_cast<signed char>(m_text[static_cast<size_t>(index)]);
    return true;
}

bool CTavVarAscii::SetAt(int32_t value, int32_t index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_text[static_cast<size_t>(index)] = static_cast<char>(value);
    return true;
}

bool CTavVarAscii::SetData(const void* data, int32_t dataSize, int32_t count, int)
{
    if (!data || count < 0 || dataSize < count)
        return false;
    // Zero padding and anything behind the first zero are dropped, so four bytes "Ab" plus two
    // zeros are stored as two characters.
    m_text = CutAtZero(std::string_view(static_cast<const char*>(data), static_cast<size_t>(count)));
    return true;
}

bool CTavVarAscii::GetData(void* buffer, int32_t bufferSize, int) const
{
    if (!buffer || bufferSize < GetSize())
        return false;
    // Copies just the stored characters; no terminating zero is written here.
    std::memcpy(buffer, m_text.data(), m_text.size());
    return true;
}

bool CTavVarAscii::GetText(std::string& out, int32_t maxItems) const
{
    // A shortened text gets no "..." mark, unlike the number arrays, and an empty text still
    // counts as success.
    out = Prefix(m_text, maxItems);
    return true;
}

bool CTavVarAscii::SetText(std::string_view text, int32_t maxItems)
{
    // Here maxItems counts characters, and zero or less takes the whole text.
    m_text = Prefix(text, maxItems);
    return true;
}

} // namespace TAVLib
