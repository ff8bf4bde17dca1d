// The rows the page lists: the summary's, or for one metadata family a category per group and a
// row per tag.
#pragma once

#include "image/TavThumbnail.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TAVLib {
class CTavMetadata;
class CTagsRegistryServer;
}

struct PropertyRow {
    // What the list shows.
    std::string label;
    std::string value;
    // The raw name and the tag path, for the tool tip and the filter; a summary row has its key
    // and no path.
    std::string name = {};
    std::string path = {};
    // Where the value can be looked up (a map for the location); empty for most rows.
    std::string link = {};
    // How deep inside an XMP structure the row lies.
    size_t depth = 0;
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

// The summary's rows as one category without a title, or none when the summary is empty.
std::vector<PropertyCategory> CollectSummaryRows(const TAVLib::CTavMetadata& container, TAVLib::TavSize picture);
