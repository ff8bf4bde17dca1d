/*
 * Chooses the texts that name one metadata entry, from the registry or from the XMP name the entry
 * carries. Title and label prefer the registry and use the XMP name only for an id it does not
 * list, whereas GetEntryName uses the XMP name whenever there is one.
 */
#include "image/EntryTitle.h"

#include "registry/ExivTagInfo.h"
#include "registry/XmpProperties.h"

namespace TAVLib {

std::string GetEntryTitle(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (!registry.FindNodeById(entry.id) && !entry.xmpName.empty())
        return entry.xmpName.Text();
    return registry.GetTagTitle(entry.id);
}

std::string GetUnlistedXmpPath(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (entry.xmpName.empty() || registry.FindNodeById(entry.id))
        return {};
    // The upper 16 bits of an entry's id are the id of its group's node; without such a node the
    // path is empty.
    const CTagsRegNode* group = registry.FindNodeById(entry.id >> 16);
    return group ? CTagsRegistryServer::GetNodePath(group) + "/" + entry.xmpName.Text() : std::string();
}

std::string GetEntryName(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (entry.xmpName.empty())
        return registry.GetTagName(entry.id);
    // Properties of the namespaces without a table carry their prefix already.
    const char* prefix = XmpNamespacePrefix(GetGroupNumber(entry.id));
    return prefix ? std::string(prefix) + ":" + entry.xmpName.Text() : entry.xmpName.Text();
}

std::string GetEntryLabel(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (entry.xmpName.empty() || registry.FindNodeById(entry.id))
        return registry.GetTagLabel(entry.id);
    return XmpNameLabel(GetGroupNumber(entry.id), entry.xmpName.Text());
}

std::string XmpNameLabel(int32_t space, std::string_view name)
{
    // These characters mark a path, an index or a qualifier, for which no single property title
    // fits.
    if (name.find_first_of("/[?") != std::string_view::npos)
        return std::string(name);
    const size_t colon = name.find(':');
    const char* spacePrefix = XmpNamespacePrefix(space);
    std::string label;
    // A prefix in the name wins over that of the group: "stEvt:action" is looked up as "stEvt" and
    // "action".
    if (colon != std::string_view::npos)
        label = ExivXmpLabel(name.substr(0, colon), name.substr(colon + 1));
    else if (spacePrefix)
        label = ExivXmpLabel(spacePrefix, name);
    return label.empty() ? std::string(name) : label;
}

} // namespace TAVLib
