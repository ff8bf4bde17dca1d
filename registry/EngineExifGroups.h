// The engine's EXIF groups beyond our fixed tables, with the engine's own tag rows.
#pragma once

namespace TAVLib {

class CTagsRegistryServer;

// Adds, under the current container, one group per engine group numbered from kFirstEngineExifGroup,
// in number order. Rows take the engine's static names; types without a code of ours get TavTypeInvalid.
void AddEngineExifGroups(CTagsRegistryServer& registry);

} // namespace TAVLib
