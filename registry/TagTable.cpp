/*
 * Turns constant tag records into registry nodes in two steps. AddGroupTables creates the group
 * containers at once and defers their rows; the registry later calls AddTableRows, which adds them
 * one by one.
 */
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
    tag->SetLabel(row.label);
}

// The registry has already made the group its current container, so AddRow needs no parent. The
// table pointer is the &group given to DeferRows below, and the cast must match that type.
void AddTableRows(CTagsRegistryServer& registry, CTagsRegNodeContainer&, const void* table)
{
    for (const TavTagRow& row : static_cast<const TavGroupTable*>(table)->rows)
        AddRow(registry, row);
}

} // namespace

void AddGroupTables(CTagsRegistryServer& registry, std::span<const TavGroupTable> groups)
{
    for (const TavGroupTable& group : groups)
        registry.DeferRows(*registry.AddContainer(group.number, group.name, group.description), AddTableRows, &group);
}

} // namespace TAVLib
