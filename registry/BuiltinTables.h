// The built-in table builders, called in this order by BuildTagRegistry.
#pragma once

namespace TAVLib {

class CTagsRegistryServer;

void AddFileTags(CTagsRegistryServer& registry);

} // namespace TAVLib
