// The chunks of a PNG file, and the file with the chunks that hold some kind of metadata replaced,
// every other chunk kept byte for byte and in its place.
#pragma once

#include "image/MetadataChanges.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

struct TavPngChunk {
    std::string type;
    // Of the chunk's length field, and past its CRC.
    size_t start;
    size_t end;
};

// The chunks from the header chunk to the end chunk, in file order; nothing when the file does not
// start with the signature and a header chunk, or a chunk up to the end chunk does not fit the file.
std::optional<std::vector<TavPngChunk>> WalkPng(std::span<const uint8_t> png);

std::span<const uint8_t> PngChunkData(std::span<const uint8_t> png, const TavPngChunk& chunk);

// The TIFF structure of the first chunk that holds EXIF, which is the one the engine reads: an eXIf
// chunk, or a text chunk with a "Raw profile type exif" (or "APP1") of the "Exif" header and the
// structure; empty without one.
std::vector<uint8_t> PngExifBlock(std::span<const uint8_t> png);

// The PNG with the changes. Every chunk that holds a changed kind gets the new value in its own form
// (eXIf; a raw profile in a text chunk of the same type and keyword; XMP text), or goes for an
// empty one. A kind the file lacks gets a chunk after the header: eXIf, XMP in an uncompressed iTXt,
// IPTC in a Photoshop resource in a zTXt raw profile. Nothing when the file, or a chunk that holds a
// changed kind, does not parse.
std::optional<std::vector<uint8_t>> PngWithMetadata(std::span<const uint8_t> png, const TavMetadataChanges& changes);

} // namespace TAVLib
