/*
 * Names an entry from the registry, or from its XMP property name when the registry has no node
 * for its id.
 */
#include "image/EntryTitle.h"

namespace TAVLib {

std::string GetEntryTitle(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (!registry.FindNodeById(entry.id) && !entry.xmpName.empty())
        return entry.xmpName;
    return registry.GetTagTitle(entry.id);
}

std::string GetUnlistedXmpPath(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (entry.xmpName.empty() || registry.FindNodeById(entry.id))
        return {};
    // An entry's group is the node whose id is the upper 16 bits of the entry's: 0x00050012 looks
    // up 0x0005.
    const CTagsRegNode* group = registry.FindNodeById(entry.id >> 16);
    return group ? CTagsRegistryServer::GetNodePath(group) + "/" + entry.xmpName : std::string();
}

} // namespace TAVLib
