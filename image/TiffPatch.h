// Changing entries of a TIFF structure without moving anything else: a value that fits its place is
// written there, a larger one after the end of the block; a directory that gains or loses entries is
// written anew after the end, and only the one link to it changes. Maker notes, thumbnails, unknown
// tags and every offset into them stay as they were. Bytes nothing refers to any more are zeroed, so
// that a removed value cannot be read back from the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

struct TavTiffValue {
    uint16_t type;
    uint32_t count;
    // In the byte order of the structure.
    std::vector<uint8_t> bytes;
};

struct TavTiffChange {
    // The engine's group name (Image, Photo, GPSInfo, Iop, Thumbnail, ...).
    std::string group;
    uint16_t tag;
    // Nothing removes the entry.
    std::optional<TavTiffValue> value;
};

// The directories a patch can add when the block lacks them.
bool TiffDirectoryCanBeAdded(std::string_view group);

// Where a patch is written: the block, which it grows at its end.
class ITavPatchBlock {
public:
    virtual std::span<uint8_t> Bytes() = 0;
    // Adds zeroed bytes at the end; false when there is no room for them.
    virtual bool Grow(size_t by) = 0;

protected:
    ~ITavPatchBlock() = default;
};

// Applies the changes to the block where it is; false, with the block as it was, when one of them has
// no place: a directory the block lacks that cannot be added, or a structure that does not parse.
// A block that cannot grow by TiffPatchGrowthBound also fails, left half patched.
bool PatchTiff(ITavPatchBlock& block, std::span<const TavTiffChange> changes);
bool PatchTiff(std::vector<uint8_t>& block, std::span<const TavTiffChange> changes);

// The most the changes can add to the block's size.
size_t TiffPatchGrowthBound(std::span<const uint8_t> block, std::span<const TavTiffChange> changes);

} // namespace TAVLib
