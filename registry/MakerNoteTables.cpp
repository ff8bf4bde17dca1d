#include "registry/BuiltinTables.h"

namespace TAVLib {

// Placeholder until the tables land.
std::span<const TavGroupTable> MakerNoteGroupTables() { return {}; }

} // namespace TAVLib
