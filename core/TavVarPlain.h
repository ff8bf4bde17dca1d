// The value kinds that mirror the TIFF data types.
#pragma once

#include "core/TavVar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TAVLib {

// The default is 0/1, a well-formed zero, so an element that nobody has filled in is not 0/0.
struct TavRational {
    uint32_t numerator = 0;
    uint32_t denominator = 1;
    // Compares the two fields and not the quotient: 1/2 and 2/4 are unequal here although
    // RationalToDouble gives 0.5 for both.
    friend bool operator==(const TavRational&, const TavRational&) = default;
};

// Either part may carry the sign, and equality again goes field by field, so -1/2 and 1/-2 are
// unequal although they are the same number.
struct TavSRational {
    int32_t numerator = 0;
    int32_t denominator = 1;
    friend bool operator==(const TavSRational&, const TavSRational&) = default;
};

// numerator / denominator, and 0 for a zero numerator (so 0/0 is 0, not NaN).
double RationalToDouble(const TavRational& r);
double RationalToDouble(const TavSRational& r);

// The array kinds: a growable array of one element type.
template <class Derived, class Element, uint16_t Code>
class CTavVarArray : public CTavVarCopyable<Derived> {
public:
    CTavVarArray() : CTavVarCopyable<Derived>(Code) {}
    CTavVarArray(int32_t count, Element fill) : CTavVarCopyable<Derived>(Code)
    {
        // A zero or negative count leaves the array empty. Without the test, -1 would turn into an
        // enormous size_t and the allocation would fail.
        if (count > 0)
            m_elements.assign(static_cast<size_t>(count), fill);
    }

    // Counts elements, not bytes: a CTavVarShort that holds three values answers 3, although they
    // take six bytes.
    int32_t GetCount() const override { return static_cast<int32_t>(m_elements.size()); }
    int Compare(const CTavVar& other) const override;
    bool GetAt(int32_t& out, int32_t index) const override;
    bool SetAt(int32_t value, int32_t index) override;
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;
    // Goes through the same GetText as the full text and differs only in the limit it passes, so a
    // change to the formatting reaches both.
    bool GetDisplayText(std::string& out) const override { return this->GetText(out, kDisplayMaximum); }

    // A reference into this object, not a copy: it must not outlive the value, and iterators taken
    // from it end when SetElements replaces the vector.
    const std::vector<Element>& Elements() const { return m_elements; }
    // Replaces the whole array, and the count with it. The parameter is taken by value and moved,
    // so a caller that passes std::move(v) pays for no copy.
    void SetElements(std::vector<Element> elements) { m_elements = std::move(elements); }

    static constexpr int32_t kDisplayMaximum = 16;

protected:
    // The vector's size is the only record of the count. It is protected because the derived kinds
    // read it directly in GetBytes, GetLong and GetRational.
    std::vector<Element> m_elements;
};

class CTavVarByte final : public CTavVarArray<CTavVarByte, uint8_t, TavTypeByte> {
    TAV_DECLARE_CLASS(CTavVarByte, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
    // size bytes from data, or size zero bytes when data is null.
    CTavVarByte(const void* data, int32_t size);
    // Returns a copy that stays as it is when this value changes later; Elements() gives the same
    // bytes without copying.
    std::vector<uint8_t> GetBytes() const { return m_elements; }
};

// Has the same uint8_t element as CTavVarByte, so the two are told apart by type code and class,
// not by what they hold.
class CTavVarUndefined final : public CTavVarArray<CTavVarUndefined, uint8_t, TavTypeUndefined> {
    TAV_DECLARE_CLASS(CTavVarUndefined, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
    void SetBytes(const void* data, int32_t size);
    std::vector<uint8_t> GetBytes() const { return m_elements; }
};

class CTavVarShort final : public CTavVarArray<CTavVarShort, uint16_t, TavTypeShort> {
    TAV_DECLARE_CLASS(CTavVarShort, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
};

// The signed kinds exist for data a file stores signed where a table says unsigned, or for
// tags the tables do not know.
class CTavVarSByte final : public CTavVarArray<CTavVarSByte, int8_t, TavTypeSByte> {
    TAV_DECLARE_CLASS(CTavVarSByte, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
};

class CTavVarSShort final : public CTavVarArray<CTavVarSShort, int16_t, TavTypeSShort> {
    TAV_DECLARE_CLASS(CTavVarSShort, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
};

class CTavVarLong final : public CTavVarArray<CTavVarLong, uint32_t, TavTypeLong> {
    TAV_DECLARE_CLASS(CTavVarLong, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
    // Gives the full unsigned range: 3000000000 fits here but not in the int32_t that GetAt fills.
    // A bad index makes at() throw std::out_of_range instead of returning false, and a negative
    // one does too, since it becomes a huge size_t.
    uint32_t GetLong(int32_t index) const { return m_elements.at(static_cast<size_t>(index)); }
};

class CTavVarSLong final : public CTavVarArray<CTavVarSLong, int32_t, TavTypeSLong> {
    TAV_DECLARE_CLASS(CTavVarSLong, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
};

// One element is a whole numerator and denominator pair, so a single rational counts as 1, not 2.
class CTavVarRational final : public CTavVarArray<CTavVarRational, TavRational, TavTypeRational> {
    TAV_DECLARE_CLASS(CTavVarRational, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
    // Returns the pair as stored, not reduced. An index outside the array throws
    // std::out_of_range.
    TavRational GetRational(int32_t index) const { return m_elements.at(static_cast<size_t>(index)); }
};

class CTavVarSRational final : public CTavVarArray<CTavVarSRational, TavSRational, TavTypeSRational> {
    TAV_DECLARE_CLASS(CTavVarSRational, CTavVar)
public:
    using CTavVarArray::CTavVarArray;
    TavSRational GetRational(int32_t index) const { return m_elements.at(static_cast<size_t>(index)); }
};

// Holds a std::string instead of a vector of elements, so it derives from CTavVarCopyable directly
// and brings its own versions of what CTavVarArray supplies to the other kinds.
class CTavVarAscii final : public CTavVarCopyable<CTavVarAscii> {
    TAV_DECLARE_CLASS(CTavVarAscii, CTavVar)
public:
    CTavVarAscii() : CTavVarCopyable(TavTypeAscii) {}
    CTavVarAscii(int32_t count, char fill);
    // The first length characters (all when 0), cut at the first zero character.
    CTavVarAscii(std::string_view text, int32_t length);

    // The terminator that std::string keeps for itself is not counted: a stored "abc" answers 3.
    int32_t GetCount() const override { return static_cast<int32_t>(m_text.size()); }
    int Compare(const CTavVar& other) const override;
    bool GetAt(int32_t& out, int32_t index) const override;
    bool SetAt(int32_t value, int32_t index) override;
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;

    // Refers to the text inside this object, so a caller that keeps it beyond the next change must
    // copy it.
    const std::string& GetString() const { return m_text; }

private:
    std::string m_text;
};

} // namespace TAVLib
