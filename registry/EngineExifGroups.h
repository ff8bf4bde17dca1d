// The engine's EXIF groups beyond our fixed tables, with the engine's own tag rows.
#pragma once

namespace TAVLib {

class CTagsRegistryServer;
class CTagsRegNodeContainer;

// Lets the groups of our tables under exif be completed with the engine's rows they lack, then
// adds one group per engine group numbered from kFirstEngineExifGroup, in number order. The
// engine's rows are added when a group is first looked into; they take the engine's static
// names, and types without a code of ours get TavTypeInvalid.
void AddEngineExifGroups(CTagsRegistryServer& registry, CTagsRegNodeContainer& exif);

} // namespace TAVLib
