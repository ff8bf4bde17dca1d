/*
 * Looks up registry tag nodes for the exchange writers and readers, giving nullptr while there is
 * no registry.
 */
#include "exchange/ExchangeTags.h"

namespace TAVLib {

const CTagsRegNodeTag* FindExportedTag(const MetadataEntry& entry)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    if (!entry.value || !registry)
        return nullptr;
    const CTagsRegNodeTag* tag = registry->FindTagNodeById(entry.id);
    return tag && !(tag->GetFlags() & TagInternal) ? tag : nullptr;
}

const CTagsRegNodeTag* FindImportedTag(std::string_view path)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    // Internal and read-only tags are returned too; the caller has to test the flags.
    return registry ? registry->FindTagNode(path) : nullptr;
}

} // namespace TAVLib
