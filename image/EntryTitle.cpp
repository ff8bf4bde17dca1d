#include "image/EntryTitle.h"

namespace TAVLib {

std::string GetEntryTitle(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (!registry.FindNodeById(entry.id) && !entry.xmpName.empty())
        return entry.xmpName;
    return registry.GetTagTitle(entry.id);
}

} // namespace TAVLib
