// Photoshop image resources inside JPEG APP13 segments.
#pragma once

#include <cstdint>
#include <vector>

namespace TAVLib {

// Removes the IPTC block (resource 0x0404) from every APP13 "Photoshop 3.0" segment of a JPEG,
// and a segment left without resources. The engine rewrites only the first such segment, so a
// file with two kept the second one's IPTC after clearing. Other bytes are left as they are.
void RemoveJpegIptcResources(std::vector<uint8_t>& jpeg);

} // namespace TAVLib
