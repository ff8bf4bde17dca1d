/*
 * Turns a metadata container into the plain rows the viewer lists: the family numbers for the
 * tabs, the grouped rows of one family, and the summary. Tag values become display text here
 * through the registry, so the caller gets strings and need not read the entries itself.
 */
#include "ui/viewer/FamilyRows.h"

#include "image/ShownTags.h"
#include "image/TavMetadata.h"
#include "image/TavSummary.h"
#include "registry/TagsRegistry.h"

#include <algorithm>

using namespace TAVLib;

std::vector<int32_t> CollectFamilies(const CTavMetadata& container)
{
    std::vector<int32_t> families;
    for (MetadataPosition at = container.GetFirst(); at; container.GetNext(at)) {
        // An XMP property of an unknown namespace has no tag id and so no family.
        const uint32_t id = container.GetEntry(at).id;
        if (id != 0 && std::find(families.begin(), families.end(), GetFamilyNumber(id)) == families.end())
            families.push_back(GetFamilyNumber(id));
    }
    return families;
}

std::vector<PropertyCategory> CollectFamilyRows(const CTavMetadata& container, const CTagsRegistryServer& registry,
                                                int32_t family)
{
    std::vector<PropertyCategory> categories;
    ForEachShownTag(
        container, registry, family,
        [&](uint32_t group) { categories.push_back({registry.GetTagTitle(group), {}}); },
        [&](const TavShownTag& tag) {
            // Appending to the last category relies on ForEachShownTag announcing a group before
            // its tags; without a category, back() would be undefined.
            const MetadataEntry& entry = *tag.entry;
            categories.back().rows.push_back({tag.Label(registry),
                                              entry.value ? registry.GetTagDisplayText(entry.id, entry.value.Get())
                                                          : std::string("<undefined>"),
                                              tag.name, tag.path, {}, tag.depth});
        });
    return categories;
}

std::vector<PropertyCategory> CollectSummaryRows(const CTavMetadata& container, TavSize picture)
{
    PropertyCategory summary;
    for (TavSummaryItem& item : BuildSummary(container, picture))
        summary.rows.push_back({std::move(item.label), std::move(item.value), item.key, {}, std::move(item.link)});
    // No category at all, rather than an empty one, lets the caller leave out the summary tab.
    if (summary.rows.empty())
        return {};
    // Left without a title, which makes CPropertyModel show the rows as a flat list.
    return {std::move(summary)};
}
