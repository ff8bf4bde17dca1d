// The XMP namespaces we know and the numbers of their properties, which are the tag numbers of
// the Xmp family (tag id = Xmp << 24 | namespace index << 16 | property number).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace TAVLib {

struct TavXmpRow {
    uint16_t number;
    const char* property;     // the name the engine reports for the property
    const char* registryName; // the path component; nullptr when the name is numbered without a tag
    uint8_t type;
};

struct TavXmpNamespace {
    int32_t index;
    const char* prefix;
    const char* displayName;
    std::span<const TavXmpRow> rows;
};

// The group that holds the properties of every other namespace, each under its qualified name
// ("dwc:scientificName"); no table numbers them.
inline constexpr int32_t kXmpOtherNamespaces = 0xFF;
inline constexpr const char* kXmpOtherNamespacesName = "Other Namespaces";

// The namespaces in index order, 1 to 16.
std::span<const TavXmpNamespace> XmpNamespaces();

// The index of the namespace with exactly this prefix, or 0.
int32_t XmpNamespaceIndex(std::string_view prefix);
// The prefix of a namespace index, or nullptr outside 1 to 16.
const char* XmpNamespacePrefix(int32_t index);
// The property's number in its namespace. Every other name, and every name in an unknown
// namespace, gets 0. Unknown names are not remembered, as remembering would give them 0 again;
// so this reads constant tables only and any thread may call it.
uint16_t GetXmpPropertyNumber(int32_t index, std::string_view property);
// The number of a property the namespace's table holds; nothing for other names (for which
// GetXmpPropertyNumber's 0 would name a different property).
std::optional<uint16_t> FindXmpPropertyNumber(int32_t index, std::string_view property);
// The property name of a number, or nullptr when the namespace has no such row.
const char* XmpPropertyName(int32_t index, uint16_t number);

} // namespace TAVLib
