// The names and labels of one metadata entry.
#pragma once

#include "image/TavMetadata.h"
#include "registry/TagsRegistry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace TAVLib {

// The registry's title, or for an XMP property that no table lists, the property's own name.
std::string GetEntryTitle(const CTagsRegistryServer& registry, const MetadataEntry& entry);

// For an XMP property that no table lists, its group's path and its own name
// ("/Xmp/Other Namespaces/dwc:scientificName"); else an empty text.
std::string GetUnlistedXmpPath(const CTagsRegistryServer& registry, const MetadataEntry& entry);

// The tag's own name: the registry's ("ExposureTime"), for XMP the property's qualified name
// ("xmp:CreateDate", "xmpMM:History[1]/stEvt:action").
std::string GetEntryName(const CTagsRegistryServer& registry, const MetadataEntry& entry);

// What people read for the entry, in their language where the engine or our catalogue has it
// ("Exposure Time", "Create Date"); else its name.
std::string GetEntryLabel(const CTagsRegistryServer& registry, const MetadataEntry& entry);

// The label of an XMP property name in the namespace group space: the engine's title when the name
// is one property ("stEvt:action" is "Action"), else the name itself ("History[1]").
std::string XmpNameLabel(int32_t space, std::string_view name);

} // namespace TAVLib
