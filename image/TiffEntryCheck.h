// The entries of a TIFF structure that a save changed, found by comparing the structures themselves:
// the engine's decoded values miss what it leaves out on reading (a maker note's own bytes, a
// directory it rejected), and other readers show those.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

struct TavTiffEntryId {
    // The engine's group name (Image, Photo, GPSInfo, Thumbnail, SubImage1, ...).
    std::string group;
    uint16_t tag;

    auto operator<=>(const TavTiffEntryId&) const = default;
};

// Entries an edit was asked to change.
using TavEntryMayChange = std::function<bool(const TavTiffEntryId& entry)>;

// The entries of the original, apart from those that may change, that the saved structure lacks or
// holds with another type, count or value. Entries that locate data (directory pointers, strips,
// tiles, the thumbnail) are compared by type and count alone: a save may move what they point at.
// Nothing when the original does not parse; every entry when the saved one does not.
std::vector<TavTiffEntryId> ChangedTiffEntries(std::span<const uint8_t> original, std::span<const uint8_t> saved,
                                               const TavEntryMayChange& mayChange);

} // namespace TAVLib
