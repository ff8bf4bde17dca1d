// The rows the page lists for one metadata family: a category per group, a name/value row per tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TAVLib {
class CTavMetadata;
class CTagsRegistryServer;
}

struct PropertyRow {
    std::string name;
    std::string value;
};

struct PropertyCategory {
    std::string title;
    std::vector<PropertyRow> rows;
};

// Distinct family numbers of all entries, in order of first occurrence.
std::vector<int32_t> CollectFamilies(const TAVLib::CTavMetadata& container);

// One category per group of the family in order of first occurrence, even when every tag of the
// group is skipped; unknown and internal tags are skipped.
std::vector<PropertyCategory> CollectFamilyRows(const TAVLib::CTavMetadata& container,
                                                const TAVLib::CTagsRegistryServer& registry, int32_t family);
