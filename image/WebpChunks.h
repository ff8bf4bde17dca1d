// The chunks of a WebP file, and the file with its EXIF and XMP chunks replaced, every other chunk
// kept byte for byte and in its place.
#pragma once

#include "image/MetadataChanges.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

struct TavWebpChunk {
    std::string fourcc;
    // Of the chunk's header, and past its data and the byte that pads it to an even length.
    size_t start;
    size_t end;
    size_t size;
};

// The chunks of the RIFF container, in order; nothing when the file is no WebP container or a chunk
// does not fit in it.
std::optional<std::vector<TavWebpChunk>> WalkWebp(std::span<const uint8_t> webp);

std::span<const uint8_t> WebpChunkData(std::span<const uint8_t> webp, const TavWebpChunk& chunk);

// The TIFF structure of the first EXIF chunk, which is the one the engine reads, without the "Exif"
// header some writers put before it; empty without one.
std::span<const uint8_t> WebpExifBlock(std::span<const uint8_t> webp);

// The WebP with the changes, each kind in its one chunk: the file's keeps its place (and an EXIF chunk
// its header, if it has one), a new one follows the image data, EXIF before XMP. The extended header's
// flags and the container's size follow; a simple file that gains metadata gets the extended header,
// with the canvas of its bitstream. A file that loses its last metadata keeps the extended header.
// Nothing for IPTC, which WebP has no place for, or when the file does not parse.
std::optional<std::vector<uint8_t>> WebpWithMetadata(std::span<const uint8_t> webp, const TavMetadataChanges& changes);

} // namespace TAVLib
