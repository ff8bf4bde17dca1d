#include "registry/TagTable.h"

namespace TAVLib {

namespace {

void AddRow(CTagsRegistryServer& registry, const TavTagRow& row)
{
    CTagsRegNodeTag* tag;
    if (row.enumeration.empty()) {
        tag = registry.AddTag(row.number, row.name, row.type, row.flags, row.minCount, row.maxCount, row.description);
    } else {
        CTagsRegNodeEnum* node =
            registry.AddEnumTag(row.number, row.name, row.type, row.flags, row.minCount, row.maxCount, row.description);
        node->AddEnumValues(row.enumeration);
        tag = node;
    }
    if (row.formatters)
        tag->SetFormatters(*row.formatters);
}

} // namespace

void AddGroupTables(CTagsRegistryServer& registry, std::span<const TavGroupTable> groups)
{
    for (const TavGroupTable& group : groups) {
        CTagsRegNodeContainer* container = registry.AddContainer(group.number, group.name, group.description);
        registry.PushContainer(container);
        for (const TavTagRow& row : group.rows)
            AddRow(registry, row);
        registry.PopContainer();
    }
}

} // namespace TAVLib
