// The built-in table builders, called in this order by BuildTagRegistry.
#pragma once

#include "registry/TagTable.h"

#include <span>

namespace TAVLib {

class CTagsRegistryServer;

void AddFileTags(CTagsRegistryServer& registry);
void AddExifTags(CTagsRegistryServer& registry);
void AddIptcTags(CTagsRegistryServer& registry);
void AddXmpTags(CTagsRegistryServer& registry);

// The EXIF groups of our tables other than the makers' notes. AddExifTags completes every
// group with the engine's rows for the tags the tables leave out.
std::span<const TavGroupTable> StandardExifGroupTables();
// The camera makers' note groups, in build order; AddExifTags adds them after the Thumbnail group.
std::span<const TavGroupTable> MakerNoteGroupTables();

} // namespace TAVLib
