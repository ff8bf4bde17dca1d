#include "registry/BuiltinTables.h"

namespace TAVLib {

// Placeholder until the table lands.
void AddIptcTags(CTagsRegistryServer&) {}

} // namespace TAVLib
