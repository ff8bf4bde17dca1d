// MD5 (RFC 1321), as Photoshop uses it for the digest of a file's IPTC block.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace TAVLib {

std::array<uint8_t, 16> Md5(std::span<const uint8_t> bytes);

} // namespace TAVLib
