// Data compressed in the zlib format (RFC 1950): PNG's compressed text, HEIF's "deflate" content encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TAVLib {

// The data uncompressed; nothing when it is no complete zlib stream or would reach limit bytes.
// Throws std::bad_alloc when zlib runs out of memory.
std::optional<std::vector<uint8_t>> Inflated(std::span<const uint8_t> compressed, size_t limit);

} // namespace TAVLib
