// Whether a file's IPTC still matches the digest Photoshop stores beside it, which tells readers
// whether its XMP was written together with that IPTC.
#pragma once

#include "image/TavMetadata.h"

#include <cstdint>
#include <span>

namespace TAVLib {

// Read from the file's bytes in the formats with a place of their own for IPTC and its digest: a
// JPEG's Photoshop segments, a TIFF's main directory (the raw formats built on TIFF included) and a
// Photoshop file's resources. Other formats keep no digest.
TavIptcDigest IptcDigestOf(std::span<const uint8_t> file);

} // namespace TAVLib
