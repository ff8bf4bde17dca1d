// The metadata boxes of a JPEG 2000 file (uuid boxes of EXIF, IPTC and XMP), replaced one kind at a
// time; every other box stays byte for byte and in its place.
#pragma once

#include "image/MetadataChanges.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TAVLib {

// The TIFF structure of the first EXIF box, which is the one readers take; empty without one.
std::span<const uint8_t> Jp2ExifBlock(std::span<const uint8_t> jp2);

// The file with the changes: each kind's first box gets the new value (an EXIF box keeps an "Exif"
// header it has), its further boxes go; a kind the file lacks gets a box after the header box, as
// readers expect it before the code stream. Nothing when the top-level boxes do not parse, or the
// box a new one would follow reaches to the end of the file.
std::optional<std::vector<uint8_t>> Jp2WithMetadata(std::span<const uint8_t> jp2, const TavMetadataChanges& changes);

} // namespace TAVLib
