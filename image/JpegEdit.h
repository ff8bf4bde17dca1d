// A JPEG with some of its metadata segments replaced, every other segment kept byte for byte and in
// its place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

// Nothing leaves a kind as the file has it; an empty value removes it.
struct TavJpegMetadata {
    // The TIFF structure of the EXIF segment, without its "Exif" header.
    std::optional<std::vector<uint8_t>> exif;
    // IPTC datasets: the first Photoshop segment's resource, with the digest of it that Photoshop keeps.
    std::optional<std::vector<uint8_t>> iptc;
    std::optional<std::string> xmp;
};

// The TIFF structure of the first EXIF segment, which is the one readers take; empty without one.
std::span<const uint8_t> JpegExifBlock(std::span<const uint8_t> jpeg);

// The JPEG with the changes, or nothing when a segment would exceed what a segment holds or the
// JPEG's head (or its Photoshop segment) does not parse.
std::optional<std::vector<uint8_t>> WithJpegMetadata(std::span<const uint8_t> jpeg, const TavJpegMetadata& changes);

} // namespace TAVLib
