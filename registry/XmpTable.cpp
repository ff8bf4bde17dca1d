/*
 * Builds the Xmp branch of the tag registry, with one container per known namespace and a last one
 * for all other namespaces. AddXmpTags creates the containers but adds no rows itself: it gives
 * the registry a callback and a table pointer for each known namespace. When called,
 * AddNamespaceRows takes numbers, names and types from that table and looks up the descriptions in
 * Exiv2's own lists.
 */
#include "registry/BuiltinTables.h"
#include "registry/XmpProperties.h"

#include <exiv2/exiv2.hpp>

#include <cstring>

namespace TAVLib {

namespace {

// The engine's static property list of a namespace, or nullptr when it has none for the prefix.
const Exiv2::XmpPropertyInfo* EnginePropertyList(const char* prefix)
{
    try {
        return Exiv2::XmpProperties::propertyList(prefix);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Untranslated static text, so the registry may keep the pointer.
const char* EngineDescription(const Exiv2::XmpPropertyInfo* list, const char* property)
{
    // A null list ends the loop at once, so a namespace the engine doesn't know gets rows without
    // descriptions instead of failing.
    for (; list && list->name_; ++list) {
        if (std::strcmp(list->name_, property) == 0)
            return list->desc_;
    }
    return nullptr;
}

void AddNamespaceRows(CTagsRegistryServer& registry, CTagsRegNodeContainer&, const void* source)
{
    // Must match what AddXmpTags passes to DeferRows: the address of an element in the
    // XmpNamespaces() span, which has to stay valid until the rows are added.
    const auto& space = *static_cast<const TavXmpNamespace*>(source);
    const Exiv2::XmpPropertyInfo* engineList = EnginePropertyList(space.prefix);
    for (const TavXmpRow& row : space.rows) {
        if (!row.registryName)
            continue;
        const char* description = EngineDescription(engineList, row.property);
        registry.AddTag(row.number, row.registryName, row.type, 0, 0, 0, description);
    }
}

} // namespace

void AddXmpTags(CTagsRegistryServer& registry)
{
    registry.SetCurrentContainer(registry.GetRoot());
    registry.PushContainer(registry.AddContainer(TagFamilyXmp, "Xmp", nullptr));
    for (const TavXmpNamespace& space : XmpNamespaces())
        registry.DeferRows(*registry.AddContainer(space.index, space.displayName, nullptr), AddNamespaceRows, &space);
    registry.AddContainer(kXmpOtherNamespaces, kXmpOtherNamespacesName, nullptr);
    registry.PopContainer();
}

} // namespace TAVLib
