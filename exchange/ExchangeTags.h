// Which tags the exchange files carry.
#pragma once

#include "image/TavMetadata.h"
#include "registry/TagsRegistry.h"

#include <string_view>

namespace TAVLib {

// The tag node of an entry that an export writes: one with a value and a registered,
// non-internal tag. Entries of id 0 never have a node.
const CTagsRegNodeTag* FindExportedTag(const MetadataEntry& entry);

// The tag node a path in an imported file names, or nullptr for unknown paths and groups.
const CTagsRegNodeTag* FindImportedTag(std::string_view path);

} // namespace TAVLib
