// Our EXIF group numbers and the engine's group names, both ways.
#pragma once

#include <cstdint>
#include <string_view>

namespace TAVLib {

// Groups 1 to 50 have fixed numbers; the engine's other groups follow from 51 in the engine's order.
inline constexpr int32_t kFirstEngineExifGroup = 51;

// Our number for an engine group name, or 0 when the engine's group has none.
int32_t ExifGroupFromEngine(std::string_view engineGroup);
// The engine's group name for our number, or nullptr.
const char* ExifGroupToEngine(int32_t group);

} // namespace TAVLib
