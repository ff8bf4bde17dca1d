// The EXIF and XMP of the ISO base media formats we read and write ourselves (HEIF and AVIF items,
// JPEG XL boxes), told apart by their first boxes; Canon's CR3, built the same way, is read by the
// engine alone.
#pragma once

#include "image/IsoBmff.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

// Nothing, saying why, for a file of another format or whose metadata cannot be read.
std::optional<TavBmffMetadata> BmffMetadataOf(std::span<const uint8_t> file, std::string* reason = nullptr);

// Nothing, saying why, for a format we do not write or a change its structure leaves no safe way to make.
std::optional<std::vector<uint8_t>> BmffWithMetadata(std::span<const uint8_t> file, const TavBmffMetadata& changes,
                                                     std::string* reason = nullptr);

} // namespace TAVLib
