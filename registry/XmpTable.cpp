#include "registry/BuiltinTables.h"

namespace TAVLib {

// Placeholder until the table lands.
void AddXmpTags(CTagsRegistryServer&) {}

} // namespace TAVLib
