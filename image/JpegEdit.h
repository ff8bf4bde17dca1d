// A JPEG with some of its metadata segments replaced, every other segment kept byte for byte and in
// its place.
#pragma once

#include "image/MetadataChanges.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TAVLib {

// The TIFF structure of the first EXIF segment, which is the one readers take; empty without one.
std::span<const uint8_t> JpegExifBlock(std::span<const uint8_t> jpeg);

// The JPEG with the changes, or nothing when a segment would exceed what a segment holds or the
// JPEG's head (or its Photoshop segment) does not parse.
std::optional<std::vector<uint8_t>> WithJpegMetadata(std::span<const uint8_t> jpeg, const TavMetadataChanges& changes);

} // namespace TAVLib
