// Photoshop image resources inside JPEG APP13 segments.
#pragma once

#include <cstdint>
#include <vector>

namespace TAVLib {

inline constexpr uint16_t kIptcResource = 0x0404;
// The MD5 of the IPTC block when it was last written; a reader takes IPTC that no longer matches as stale.
inline constexpr uint16_t kIptcDigestResource = 0x0425;

// Removes an image resource from every APP13 "Photoshop 3.0" segment of a JPEG, and a segment
// left without resources. The engine rewrites only the first such segment, so a file with two
// kept the second one's IPTC after clearing; and it leaves the IPTC digest as it was, which readers
// then take as a sign of IPTC changed by a tool that does not know it. Other bytes are left as they are.
void RemoveJpegResource(std::vector<uint8_t>& jpeg, uint16_t resource);

} // namespace TAVLib
