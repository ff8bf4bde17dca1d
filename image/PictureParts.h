// The parts of an image file that hold the picture itself, found by walking the file's own
// structure: a save must carry them over unchanged, and the engine that wrote the save cannot be
// asked, since its misreading of a damaged file is what drops them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

struct TavPictureParts {
    // TIFF-based files: the first image directory has entries.
    bool mainDirectory = false;
    // Compressed scan (JPEG), image chunks (PNG), strips and tiles of every directory (TIFF),
    // header, layers and merged image (PSD), header and code stream (JPEG 2000). Empty for other
    // formats, which are not checked.
    std::vector<std::string_view> blocks;
};

TavPictureParts FindPictureParts(std::span<const uint8_t> file);

// The value records of a Canon CIFF (CRW) file, apart from its picture (raw data, full-size
// JPEG): the engine's clear leaves most of them, and other readers show them.
int CountCiffValueRecords(std::span<const uint8_t> file);

// Whether a picture block of the original (a view into it) and the block of the saved file in its
// place hold the same bytes; comparing them as they are by default.
using TavSameBlock = std::function<bool(std::string_view original, std::string_view saved)>;

// What of the original's picture the saved file lacks, for a message ("the main image directory",
// "the picture data"), or an empty text when it holds all of it unchanged.
std::string MissingPicture(std::span<const uint8_t> original, std::span<const uint8_t> saved,
                           const TavSameBlock& same = {});

} // namespace TAVLib
