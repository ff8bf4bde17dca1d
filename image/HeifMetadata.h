// The EXIF and XMP of a HEIF file (HEIC, AVIF), read and written without the engine, which can only
// read them. A change rewrites the metadata items and the boxes that list them; every other byte
// keeps its value, and the pictures' data stays where the item locations say it is.
#pragma once

#include "image/IsoBmff.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

// The Exif and XMP items that describe the primary picture; nothing, saying why, when the items do
// not parse or one of those cannot be read (compressed, or not all in the file).
std::optional<TavBmffMetadata> HeifMetadataOf(std::span<const uint8_t> file, std::string* reason = nullptr);

// The file with the changes: an item's new data takes the place of the old when it fits and goes to
// a new mdat box at the end when not; a new item describes the primary picture; a removed one leaves
// zeros where its data was. Nothing, saying why, when the file's structure leaves no safe way to
// do it.
std::optional<std::vector<uint8_t>> HeifWithMetadata(std::span<const uint8_t> file, const TavBmffMetadata& changes,
                                                     std::string* reason = nullptr);

} // namespace TAVLib
