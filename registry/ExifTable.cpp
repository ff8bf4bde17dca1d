#include "registry/BuiltinTables.h"

namespace TAVLib {

// Placeholder until the table lands.
void AddExifTags(CTagsRegistryServer&) {}

} // namespace TAVLib
