// What an edit writes of each kind of metadata, for the writers that change only the parts of a file
// that hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TAVLib {

// Nothing leaves a kind as the file has it; an empty value removes it.
struct TavMetadataChanges {
    // A TIFF structure, without the "Exif" header JPEG puts before it.
    std::optional<std::vector<uint8_t>> exif;
    // IPTC datasets, which files keep in a Photoshop resource with the digest of it that Photoshop keeps.
    std::optional<std::vector<uint8_t>> iptc;
    std::optional<std::string> xmp;
};

} // namespace TAVLib
