/*
 * Turns a metadata container into the families and the titled name/value rows that a viewer can
 * list. Both collectors walk the container by position and keep first-occurrence order. Rows are
 * gathered in two levels: the groups found in the family come first, then a filtered walk for each
 * group.
 */
#include "ui/viewer/FamilyRows.h"

#include "image/EntryTitle.h"
#include "image/TavMetadata.h"
#include "registry/TagsRegistry.h"

#include <algorithm>

using namespace TAVLib;

namespace {

// The upper 16 bits of a tag id are its group: 0x00120034 belongs to group 0x0012.
constexpr uint32_t GroupIdOf(uint32_t tagId) { return tagId >> 16; }

template <class Key>
void AddOnce(std::vector<Key>& keys, Key key)
{
    // A linear search instead of a set, because the order of first occurrence must survive.
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        keys.push_back(key);
}

std::vector<uint32_t> CollectGroups(const CTavMetadata& container, int32_t family)
{
    std::vector<uint32_t> groups;
    const auto filter = static_cast<uint16_t>(family);
    for (MetadataPosition at = container.GetFirst(filter); at; container.GetNext(at, filter))
        AddOnce(groups, GroupIdOf(container.GetEntry(at).id));
    return groups;
}

bool IsListed(const CTagsRegistryServer& registry, uint32_t id)
{
    return registry.IsKnownTag(id) && !(registry.GetTagFlags(id) & TagInternal);
}

} // namespace

std::vector<int32_t> CollectFamilies(const CTavMetadata& container)
{
    std::vector<int32_t> families;
    for (MetadataPosition at = container.GetFirst(); at; container.GetNext(at)) {
        // An XMP property of an unknown namespace has no tag id and so no family.
        if (const uint32_t id = container.GetEntry(at).id; id != 0)
            AddOnce(families, GetFamilyNumber(id));
    }
    return families;
}

std::vector<PropertyCategory> CollectFamilyRows(const CTavMetadata& container, const CTagsRegistryServer& registry,
                                                int32_t family)
{
    std::vector<PropertyCategory> categories;
    for (const uint32_t group : CollectGroups(container, family)) {
        // The category is added before its rows are known, so it stays even if they are all
        // skipped. The reference stays valid because categories does not grow inside the inner
        // loop.
        PropertyCategory& category = categories.emplace_back(PropertyCategory{registry.GetTagTitle(group), {}});
        const auto filter = static_cast<uint16_t>(group);
        for (MetadataPosition at = container.GetFirst(filter); at; container.GetNext(at, filter)) {
            const MetadataEntry& entry = container.GetEntry(at);
            if (!IsListed(registry, entry.id))
                continue;
            // An entry without a value still gets a row, with a placeholder in place of the text.
            category.rows.push_back({GetEntryTitle(registry, entry),
                                     entry.value ? registry.GetTagDisplayText(entry.id, entry.value.Get())
                                                 : std::string("<undefined>")});
        }
    }
    return categories;
}
