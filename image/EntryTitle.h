// The title a person reads for one metadata entry.
#pragma once

#include "image/TavMetadata.h"
#include "registry/TagsRegistry.h"

#include <string>

namespace TAVLib {

// The registry's title, or for an XMP property that no table lists, the property's own name.
std::string GetEntryTitle(const CTagsRegistryServer& registry, const MetadataEntry& entry);

// For an XMP property that no table lists, its group's path and its own name
// ("/Xmp/Other Namespaces/dwc:scientificName"); else an empty text.
std::string GetUnlistedXmpPath(const CTagsRegistryServer& registry, const MetadataEntry& entry);

} // namespace TAVLib
