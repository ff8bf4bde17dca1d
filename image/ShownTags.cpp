#include "image/ShownTags.h"

#include "core/TavTextUtil.h"
#include "image/EntryTitle.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace TAVLib {

namespace {

template <class Key>
void AddOnce(std::vector<Key>& keys, Key key)
{
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        keys.push_back(key);
}

// The groups of the listed families: families in order of first appearance, each with its groups
// in order of first appearance.
std::vector<uint32_t> ListedGroups(const CTavMetadata& metadata, std::optional<int32_t> onlyFamily)
{
    std::vector<uint32_t> families, groupsSeen;
    for (MetadataPosition pos = metadata.GetFirst(); pos; metadata.GetNext(pos)) {
        const uint32_t id = metadata.GetEntry(pos).id;
        if (!IsTagId(id) || (onlyFamily && GetFamilyNumber(id) != *onlyFamily))
            continue;
        AddOnce(families, id >> 24);
        AddOnce(groupsSeen, id >> 16);
    }
    std::vector<uint32_t> groups;
    for (uint32_t family : families)
        std::copy_if(groupsSeen.begin(), groupsSeen.end(), std::back_inserter(groups),
                     [family](uint32_t group) { return group >> 8 == family; });
    return groups;
}

bool IsListed(const CTagsRegistryServer& registry, uint32_t id)
{
    return registry.IsKnownTag(id) && !(registry.GetTagFlags(id) & TagInternal);
}

// An XMP row that may hold later ones: entries come in the engine's order, each structure right
// after the row that holds it.
struct Holder {
    // Of its XMP name, which starts the previous row's.
    size_t length;
    size_t index;
    // Its path ends in its XMP name, so that a row inside it continues its path.
    bool continuesPath;
};

class CXmpNesting {
public:
    void Reset()
    {
        m_holders.clear();
        m_previous.clear();
    }

    // Fills in the row's parent, relative names and depth, and keeps it as a possible holder.
    void Place(TavShownTag& row, size_t index)
    {
        const std::string name = row.entry->xmpName.Text();
        while (!m_holders.empty() && !InsideAfter(name, m_holders.back().length))
            m_holders.pop_back();
        row.depth = m_holders.size();
        const auto parent = std::find_if(m_holders.rbegin(), m_holders.rend(),
                                         [&](const Holder& holder) { return InsideAfter(name, holder.length) == '/'; });
        const bool continuesPath = row.path.ends_with("/" + name);
        if (parent != m_holders.rend()) {
            const std::string_view relative = std::string_view(name).substr(parent->length + 1);
            row.parent = parent->index;
            row.name = relative;
            // A structure the tables name has a path of their words, which the paths inside it
            // do not continue: those stay whole.
            if (parent->continuesPath && continuesPath)
                row.relativeStart = row.path.size() - relative.size();
        }
        m_holders.push_back({name.size(), index, continuesPath});
        m_previous = name;
    }

private:
    // Whether name lies inside the earlier name that starts the previous row's with length
    // characters, and after which character.
    char InsideAfter(const std::string& name, size_t length) const
    {
        if (name.size() <= length || name.compare(0, length, m_previous, 0, length) != 0)
            return 0;
        const char next = name[length];
        return next == '/' || next == '[' ? next : 0;
    }

    std::vector<Holder> m_holders;
    std::string m_previous;
};

} // namespace

std::string TavShownTag::Label(const CTagsRegistryServer& registry) const
{
    return parent ? XmpNameLabel(GetGroupNumber(entry->id), name) : GetEntryLabel(registry, *entry);
}

std::string GetShownPath(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (const CTagsRegNode* node = registry.FindNodeById(entry.id))
        return CTagsRegistryServer::GetNodePath(node);
    if (std::string xmpPath = GetUnlistedXmpPath(registry, entry); !xmpPath.empty())
        return xmpPath;
    const CTagsRegNode* group = registry.FindNodeById(entry.id >> 16);
    const std::string path = group ? CTagsRegistryServer::GetNodePath(group) : "/" + std::to_string(entry.id >> 16);
    return path + FormatText("/0x%04x", static_cast<unsigned>(GetTagNumber(entry.id)));
}

void ForEachShownTag(const CTavMetadata& metadata, const CTagsRegistryServer& registry,
                     std::optional<int32_t> onlyFamily, const std::function<void(uint32_t group)>& onGroup,
                     const std::function<void(const TavShownTag&)>& onTag)
{
    size_t index = 0;
    CXmpNesting nesting;
    for (const uint32_t group : ListedGroups(metadata, onlyFamily)) {
        onGroup(group);
        nesting.Reset();
        const auto filter = static_cast<uint16_t>(group);
        for (MetadataPosition pos = metadata.GetFirst(filter); pos; metadata.GetNext(pos, filter)) {
            const MetadataEntry& entry = metadata.GetEntry(pos);
            if (!IsListed(registry, entry.id))
                continue;
            TavShownTag row{&entry, group, GetShownPath(registry, entry), 0, GetEntryName(registry, entry)};
            if (!entry.xmpName.empty())
                nesting.Place(row, index);
            onTag(row);
            ++index;
        }
    }
}

} // namespace TAVLib
