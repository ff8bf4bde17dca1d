// Plain records that describe built-in tag tables, and the loop that adds them to a registry.
#pragma once

#include "registry/TagsRegistry.h"

#include <cstdint>
#include <span>

namespace TAVLib {

// One tag. A row with enumeration pairs becomes an enumeration node.
// A null description leaves the text to the engine's tables, a null label the label too.
struct TavTagRow {
    uint16_t number;
    const char* name;
    uint8_t type;
    uint8_t flags = 0;
    int32_t minCount = 0;
    int32_t maxCount = 0;
    std::span<const TavEnumPair> enumeration = {};
    const TavFormatters* formatters = nullptr;
    const char* description = nullptr;
    const char* label = nullptr;
};

struct TavGroupTable {
    int32_t number;
    const char* name;
    std::span<const TavTagRow> rows;
    const char* description = nullptr;
};

// Adds each group as a container under the current container, with its rows in order (added on
// first use: the tables must outlive the registry).
void AddGroupTables(CTagsRegistryServer& registry, std::span<const TavGroupTable> groups);

} // namespace TAVLib
