// The value base class, type codes and the value factories.
#pragma once

#include "core/TavObject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace TAVLib {

// Byte order of raw forms, as the metadata engine numbers them.
inline constexpr int TavLittleEndian = 1;
inline constexpr int TavBigEndian = 2;

// Type codes; the numbers are stored in exchange files and tag tables.
enum TavTypeCode : uint16_t {
    TavTypeInvalid = 0,
    TavTypeByte = 1,
    TavTypeAscii = 2,
    TavTypeShort = 3,
    TavTypeLong = 4,
    TavTypeRational = 5,
    TavTypeSByte = 6,
    TavTypeUndefined = 7,
    TavTypeSShort = 8,
    TavTypeSLong = 9,
    TavTypeSRational = 10,
    TavTypeIptcDate = 11,
    TavTypeIptcTime = 12,
    TavTypeSysDateTime = 13,
    TavTypeXmpText = 15,
    TavTypeXmpArray = 16,
};

int32_t GetElementSize(int32_t code);
bool IsKnownType(int32_t code);
// The exchange-file word for codes 0 to 13, nullptr otherwise.
const char* GetTypeName(int32_t code);
// Case-sensitive search among codes 0 to 13.
bool FindTypeByName(std::string_view name, int32_t& code);
// Correspondence with Exiv2's TypeId numbers for codes 0 to 12.
bool TypeFromEngine(int32_t engineType, int32_t& code);
bool TypeToEngine(int32_t code, int32_t& engineType);

class CTavVar : public CTavRefCounted {
    TAV_DECLARE_CLASS(CTavVar, CTavRefCounted)
public:
    explicit CTavVar(uint16_t type) : m_type(type) {}

    uint16_t GetType() const { return m_type; }

    virtual bool IsValid() const { return GetCount() > 0 && IsKnownType(m_type); }
    virtual CTavPtr<CTavVar> Clone() const = 0;
    // Copies in place when the target is of exactly this class, else gives it a clone.
    virtual void CopyTo(CTavPtr<CTavVar>& target) const = 0;
    virtual int32_t GetCount() const = 0;
    virtual int32_t GetSize() const { return GetCount() * GetElementSize(m_type); }
    virtual int Compare(const CTavVar& other) const = 0;
    virtual bool GetAt(int32_t& out, int32_t index) const;
    virtual bool SetAt(int32_t value, int32_t index);
    virtual bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) = 0;
    virtual bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const = 0;
    // maxItems 0 means all elements.
    virtual bool GetText(std::string& out, int32_t maxItems) const = 0;
    virtual bool SetText(std::string_view text, int32_t maxItems) = 0;
    virtual bool GetDisplayText(std::string& out) const { return GetText(out, 0); }
    // The text of an exchange file: the same on every machine, whatever its locale.
    virtual bool GetExchangeText(std::string& out) const { return GetText(out, 0); }

private:
    uint16_t m_type;
};

using CTavVarPtr = CTavPtr<CTavVar>;

// Clone and in-place copy for a kind whose copy is its C++ copy.
template <class Derived, class Base = CTavVar>
class CTavVarCopyable : public Base {
public:
    using Base::Base;

    CTavPtr<CTavVar> Clone() const override { return MakeTav<Derived>(Self()); }
    void CopyTo(CTavPtr<CTavVar>& target) const override
    {
        if (IsClass(target.Get(), Derived::ClassInfo))
            *static_cast<Derived*>(target.Get()) = Self();
        else
            target = Clone();
    }

private:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

// A default object of the kind made for the bare type code, or an empty handle.
CTavVarPtr CreateValueForType(int32_t code);
// The kind the current registry gives the tag, sized to its minimum count; empty for unknown tags.
CTavVarPtr CreateValueForTag(uint32_t tagId);

} // namespace TAVLib
