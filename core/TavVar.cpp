/*
 * Describes the type codes: their names, their element sizes and their Exiv2 counterparts. Name
 * and size lookups share one table indexed by code, with InTable guarding each direct index. The
 * searches and conversions report failure by returning false and then leave the output argument
 * untouched.
 */
#include "core/TavVar.h"

#include <array>

namespace TAVLib {

namespace {

struct TypeRecord {
    const char* name;
    int32_t elementSize;
};

// Indexed by type code 0 to 13.
constexpr std::array<TypeRecord, 14> kTypes{{
    {"invalid0", 0},
    {"byte", 1},
    {"ascii", 1},
    {"ushort", 2},
    {"ulong", 4},
    {"urational", 8},
    {"sbyte", 1},
    {"undefined", 1},
    {"sshort", 2},
    {"slong", 4},
    {"srational", 8},
    {"iptcdate", 8},
    {"iptctime", 11},
    {"sysdatetime", 8},
}};

// Exiv2 TypeId numbers for date and time.
constexpr int32_t kEngineDate = 0x10001;
constexpr int32_t kEngineTime = 0x10002;

// Rejects negative codes before they are cast to size_t, and codes past 13, such as the XMP ones.
bool InTable(int32_t code) { return code >= 0 && code < static_cast<int32_t>(kTypes.size()); }

} // namespace

int32_t GetElementSize(int32_t code) { return InTable(code) ? kTypes[static_cast<size_t>(code)].elementSize : 0; }

// Code 0 has a row but an element size of 0, so it counts as unknown, and CTavVar::IsValid fails
// for it.
bool IsKnownType(int32_t code) { return GetElementSize(code) > 0; }

const char* GetTypeName(int32_t code) { return InTable(code) ? kTypes[static_cast<size_t>(code)].name : nullptr; }

bool FindTypeByName(std::string_view name, int32_t& code)
{
    for (size_t i = 0; i < kTypes.size(); ++i) {
        if (name == kTypes[i].name) {
            code = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool TypeFromEngine(int32_t engineType, int32_t& code)
{
    // Codes 0 to 10 have the same numbers on both sides; only date and time need translating.
    if (engineType >= 0 && engineType <= 10) {
        code = engineType;
        return true;
    }
    if (engineType == kEngineDate || engineType == kEngineTime) {
        code = engineType == kEngineDate ? TavTypeIptcDate : TavTypeIptcTime;
        return true;
    }
    return false;
}

bool TypeToEngine(int32_t code, int32_t& engineType)
{
    if (code >= 0 && code <= 10) {
        engineType = code;
        return true;
    }
    if (code == TavTypeIptcDate || code == TavTypeIptcTime) {
        engineType = code == TavTypeIptcDate ? kEngineDate : kEngineTime;
        return true;
    }
    // The system date-time and XMP codes have no engine number and end here.
    return false;
}

// A kind that does not override the element access refuses it, leaving the output unset.
bool CTavVar::GetAt(int32_t&, int32_t) const { return false; }

bool CTavVar::SetAt(int32_t, int32_t) { return false; }

} // namespace TAVLib
