#include "image/TiffEntryCheck.h"

#include "image/TiffStructure.h"

#include <algorithm>
#include <map>
#include <optional>

namespace TAVLib {

namespace {

// Tags whose values are offsets into the structure: a save that moves what they point at changes
// them without changing anything a reader sees.
constexpr uint16_t kOffsetTags[] = {
    0x0111, // StripOffsets
    0x0144, // TileOffsets
    0x0201, // JPEGInterchangeFormat
    kSubIfdsTag,
    kExifPointerTag,
    kGpsPointerTag,
    kInteropPointerTag,
};

struct Value {
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> bytes;

    auto operator<=>(const Value&) const = default;
};

// Every entry's values, sorted, so that a directory holding a tag twice compares as a whole.
std::map<TavTiffEntryId, std::vector<Value>> ValuesOf(const CTavTiffStructure& tiff, std::span<const uint8_t> block)
{
    std::map<TavTiffEntryId, std::vector<Value>> values;
    for (const TavTiffDirectory& directory : tiff.Directories()) {
        for (const TavTiffEntry& entry : directory.entries) {
            Value value{entry.type, entry.count, {}};
            const bool offset = std::find(std::begin(kOffsetTags), std::end(kOffsetTags), entry.tag) != std::end(kOffsetTags);
            if (!offset && entry.valueAt <= block.size() && entry.valueSize <= block.size() - entry.valueAt)
                value.bytes.assign(block.begin() + static_cast<std::ptrdiff_t>(entry.valueAt),
                                   block.begin() + static_cast<std::ptrdiff_t>(entry.valueAt + entry.valueSize));
            values[{directory.group, entry.tag}].push_back(std::move(value));
        }
    }
    for (auto& [id, list] : values)
        std::sort(list.begin(), list.end());
    return values;
}

} // namespace

std::vector<TavTiffEntryId> ChangedTiffEntries(std::span<const uint8_t> original, std::span<const uint8_t> saved,
                                               const TavEntryMayChange& mayChange)
{
    const std::optional<CTavTiffStructure> before = CTavTiffStructure::Read(original);
    if (!before)
        return {};
    const std::optional<CTavTiffStructure> after = CTavTiffStructure::Read(saved);
    const auto kept = after ? ValuesOf(*after, saved) : std::map<TavTiffEntryId, std::vector<Value>>();
    std::vector<TavTiffEntryId> changed;
    for (const auto& [id, values] : ValuesOf(*before, original)) {
        const auto found = kept.find(id);
        if (!mayChange(id) && (found == kept.end() || found->second != values))
            changed.push_back(id);
    }
    return changed;
}

} // namespace TAVLib
