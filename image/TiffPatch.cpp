#include "image/TiffPatch.h"

#include "image/TiffStructure.h"

#include <algorithm>
#include <array>
#include <map>

namespace TAVLib {

namespace {

struct AddableDirectory {
    const char* group;
    const char* parent;
    uint16_t pointerTag;
};

// Listed children first: a directory is patched before the one that points at it, whose pointer
// entry may then change.
constexpr AddableDirectory kAddable[] = {
    {"Iop", "Photo", kInteropPointerTag},
    {"GPSInfo", "Image", kGpsPointerTag},
    {"Photo", "Image", kExifPointerTag},
};

const AddableDirectory* Addable(std::string_view group)
{
    const auto found = std::find_if(std::begin(kAddable), std::end(kAddable),
                                    [group](const AddableDirectory& d) { return d.group == group; });
    return found == std::end(kAddable) ? nullptr : found;
}

int Rank(const std::string& group)
{
    for (size_t i = 0; i < std::size(kAddable); ++i) {
        if (group == kAddable[i].group)
            return static_cast<int>(i);
    }
    return group == "Image" ? 5 : 4;
}

// Tags whose value locates data that belongs to no entry of ours: picture strips and tiles, and the
// thumbnail. Their data must never be zeroed.
struct Locator {
    uint16_t offsets;
    uint16_t lengths;
};
constexpr Locator kLocators[] = {{0x0111, 0x0117}, {0x0144, 0x0145}, {0x0201, 0x0202}};

using Entry = std::array<uint8_t, 12>;

struct Area {
    size_t at;
    size_t size;
};

// The block had no room left to grow.
struct NoRoom {};

class Patcher {
public:
    Patcher(ITavPatchBlock& block, const CTavTiffStructure& tiff) : m_block(block), m_tiff(tiff) {}

    // Applies the changes of one directory, adding it when the block lacks it.
    void Apply(const std::string& group, const std::vector<const TavTiffChange*>& changes,
               std::vector<TavTiffChange>& parentChanges)
    {
        const TavTiffDirectory* directory = m_tiff.Find(group);
        const bool reshapes = std::any_of(changes.begin(), changes.end(), [&](const TavTiffChange* c) {
            return !directory || !c->value || !directory->Find(c->tag);
        });
        if (!directory) {
            Add(group, changes, parentChanges);
            return;
        }
        for (const TavTiffChange* change : changes) {
            if (const TavTiffEntry* entry = directory->Find(change->tag); entry && change->value)
                Set(*entry, *change->value);
        }
        if (reshapes)
            Rewrite(*directory, changes, parentChanges);
    }

private:
    std::vector<uint8_t> Bytes32(uint32_t value) const
    {
        std::vector<uint8_t> bytes(4);
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(value >> (m_tiff.BigEndian() ? 24 - 8 * i : 8 * i));
        return bytes;
    }

    std::span<uint8_t> Block() { return m_block.Bytes(); }

    size_t Append(std::span<const uint8_t> bytes)
    {
        // Values and directories start on a word boundary.
        const size_t at = Block().size() + Block().size() % 2;
        if (!m_block.Grow(at + bytes.size() - Block().size()))
            throw NoRoom();
        std::copy(bytes.begin(), bytes.end(), Block().begin() + static_cast<std::ptrdiff_t>(at));
        return at;
    }

    // The areas other data lies in: every value of more than four bytes, every directory, and the
    // strips, tiles and thumbnails the locator tags point at.
    std::vector<Area> Areas()
    {
        std::vector<Area> areas;
        for (const TavTiffDirectory& d : m_tiff.Directories()) {
            areas.push_back({d.at, 2 + 12 * d.entries.size() + 4});
            for (const TavTiffEntry& e : d.entries) {
                if (e.valueSize > 4)
                    areas.push_back({e.valueAt, e.valueSize});
            }
            for (const Locator& locator : kLocators) {
                const TavTiffEntry* offsets = d.Find(locator.offsets);
                const TavTiffEntry* lengths = d.Find(locator.lengths);
                if (!offsets || !lengths || offsets->count != lengths->count)
                    continue;
                for (uint32_t i = 0; i < offsets->count; ++i)
                    areas.push_back({Element(*offsets, i), Element(*lengths, i)});
            }
        }
        return areas;
    }

    size_t Element(const TavTiffEntry& entry, uint32_t index)
    {
        const size_t size = TiffTypeSize(entry.type);
        const size_t at = entry.valueAt + size * index;
        if (at + size > Block().size())
            return 0;
        return size == 2 ? m_tiff.Read16(Block(), at) : size == 4 ? m_tiff.Read32(Block(), at) : 0;
    }

    // Zeroes an area nothing refers to any more, unless other data shares it.
    void Forget(Area area)
    {
        if (area.at >= Block().size())
            return;
        area.size = std::min(area.size, Block().size() - area.at);
        int overlapping = 0;
        for (const Area& other : m_areas) {
            if (other.at < area.at + area.size && area.at < other.at + other.size)
                ++overlapping;
        }
        // The area itself is one of the areas.
        if (overlapping <= 1)
            std::fill_n(Block().begin() + static_cast<std::ptrdiff_t>(area.at), area.size, 0);
    }

    // The 12 bytes of an entry holding the value, which goes after the end of the block if it does
    // not fit in the entry.
    Entry NewEntry(uint16_t tag, const TavTiffValue& value)
    {
        std::vector<uint8_t> bytes(12, 0);
        m_tiff.Write16(bytes, 0, tag);
        m_tiff.Write16(bytes, 2, value.type);
        m_tiff.Write32(bytes, 4, value.count);
        if (value.bytes.size() <= 4)
            std::copy(value.bytes.begin(), value.bytes.end(), bytes.begin() + 8);
        else
            m_tiff.Write32(bytes, 8, static_cast<uint32_t>(Append(value.bytes)));
        Entry entry{};
        std::copy(bytes.begin(), bytes.end(), entry.begin());
        return entry;
    }

    void Set(const TavTiffEntry& entry, const TavTiffValue& value)
    {
        const size_t size = value.bytes.size();
        const bool ownArea = entry.valueSize > 4 && entry.valueAt + entry.valueSize <= Block().size();
        if (size > 4 && ownArea && size <= entry.valueSize) {
            std::copy(value.bytes.begin(), value.bytes.end(), Block().begin() + static_cast<std::ptrdiff_t>(entry.valueAt));
            Forget({entry.valueAt + size, entry.valueSize - size});
            m_tiff.Write16(Block(), entry.at + 2, value.type);
            m_tiff.Write32(Block(), entry.at + 4, value.count);
            return;
        }
        const Entry written = NewEntry(entry.tag, value);
        std::copy(written.begin(), written.end(), Block().begin() + static_cast<std::ptrdiff_t>(entry.at));
        if (ownArea)
            Forget({entry.valueAt, entry.valueSize});
    }

    // Returns where the directory now is.
    size_t WriteDirectory(std::vector<Entry> entries, uint32_t next)
    {
        std::stable_sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
            return m_tiff.Read16(a, 0) < m_tiff.Read16(b, 0);
        });
        std::vector<uint8_t> bytes(2, 0);
        m_tiff.Write16(bytes, 0, static_cast<uint16_t>(entries.size()));
        for (const Entry& entry : entries)
            bytes.insert(bytes.end(), entry.begin(), entry.end());
        const std::vector<uint8_t> link = Bytes32(next);
        bytes.insert(bytes.end(), link.begin(), link.end());
        return Append(bytes);
    }

    void Rewrite(const TavTiffDirectory& directory, const std::vector<const TavTiffChange*>& changes,
                 std::vector<TavTiffChange>& parentChanges)
    {
        std::map<uint16_t, const TavTiffChange*> byTag;
        for (const TavTiffChange* change : changes)
            byTag[change->tag] = change;
        std::vector<Entry> entries;
        for (const TavTiffEntry& old : directory.entries) {
            const auto change = byTag.find(old.tag);
            if (change != byTag.end() && !change->second->value) {
                if (old.valueSize > 4)
                    Forget({old.valueAt, old.valueSize});
                continue;
            }
            Entry entry{};
            std::copy_n(Block().begin() + static_cast<std::ptrdiff_t>(old.at), 12, entry.begin());
            entries.push_back(entry);
        }
        for (const auto& [tag, change] : byTag) {
            if (change->value && !directory.Find(tag))
                entries.push_back(NewEntry(tag, *change->value));
        }
        const uint32_t next = m_tiff.Read32(Block(), directory.NextLinkAt());
        const AddableDirectory* addable = Addable(directory.group);
        Forget({directory.at, 2 + 12 * directory.entries.size() + 4});
        if (entries.empty() && addable) {
            // An emptied sub-directory goes with the pointer to it.
            parentChanges.push_back({addable->parent, addable->pointerTag, std::nullopt});
            return;
        }
        const auto at = static_cast<uint32_t>(WriteDirectory(std::move(entries), next));
        m_tiff.Write32(Block(), directory.link.at, at);
    }

    void Add(const std::string& group, const std::vector<const TavTiffChange*>& changes,
             std::vector<TavTiffChange>& parentChanges)
    {
        std::vector<Entry> entries;
        for (const TavTiffChange* change : changes) {
            if (change->value)
                entries.push_back(NewEntry(change->tag, *change->value));
        }
        const AddableDirectory* addable = Addable(group);
        if (entries.empty() || !addable)
            return;
        // The pointer to it is written when its parent is patched, after this one.
        const auto at = static_cast<uint32_t>(WriteDirectory(std::move(entries), 0));
        parentChanges.push_back({addable->parent, addable->pointerTag, TavTiffValue{4, 1, Bytes32(at)}});
    }

public:
    void Start() { m_areas = Areas(); }

private:
    ITavPatchBlock& m_block;
    const CTavTiffStructure& m_tiff;
    std::vector<Area> m_areas;
};

// A block in memory, which grows without limit.
class VectorBlock final : public ITavPatchBlock {
public:
    explicit VectorBlock(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    std::span<uint8_t> Bytes() override { return m_bytes; }
    bool Grow(size_t by) override
    {
        m_bytes.resize(m_bytes.size() + by);
        return true;
    }

private:
    std::vector<uint8_t>& m_bytes;
};

} // namespace

bool TiffDirectoryCanBeAdded(std::string_view group) { return Addable(group) != nullptr; }

size_t TiffPatchGrowthBound(std::span<const uint8_t> block, std::span<const TavTiffChange> changes)
{
    const std::optional<CTavTiffStructure> structure = CTavTiffStructure::Read(block);
    size_t bound = 0;
    for (const TavTiffChange& change : changes) {
        // The value, its word alignment, and the entry it may add.
        bound += (change.value ? change.value->bytes.size() : 0) + 2 + 12;
    }
    // Every directory written anew once, and the pointers of added ones.
    for (const TavTiffDirectory& directory : structure ? structure->Directories() : std::vector<TavTiffDirectory>())
        bound += 2 + 12 * directory.entries.size() + 4 + 2;
    return bound + 3 * (2 + 12 + 4 + 2) + 2;
}

bool PatchTiff(ITavPatchBlock& block, std::span<const TavTiffChange> changes)
{
    // Everything that can refuse is asked first, so that the block (a whole TIFF file, perhaps
    // hundreds of megabytes) is patched where it is, without a copy to fall back on.
    const std::optional<CTavTiffStructure> structure = CTavTiffStructure::Read(block.Bytes());
    if (!structure)
        return false;
    for (const TavTiffChange& change : changes) {
        if (change.value && !structure->Find(change.group) && !Addable(change.group))
            return false;
    }
    std::vector<TavTiffChange> pending(changes.begin(), changes.end());
    try {
        while (!pending.empty()) {
            // One directory at a time, read again: patching the one before may have moved this one.
            const auto first = std::min_element(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
                return Rank(a.group) < Rank(b.group);
            });
            const std::string group = first->group;
            std::vector<TavTiffChange> mine, rest;
            for (TavTiffChange& change : pending)
                (change.group == group ? mine : rest).push_back(std::move(change));
            const std::optional<CTavTiffStructure> tiff = CTavTiffStructure::Read(block.Bytes());
            std::vector<const TavTiffChange*> changesOfGroup;
            for (const TavTiffChange& change : mine)
                changesOfGroup.push_back(&change);
            Patcher patcher(block, *tiff);
            patcher.Start();
            patcher.Apply(group, changesOfGroup, rest);
            pending = std::move(rest);
        }
    } catch (const NoRoom&) {
        return false;
    }
    return true;
}

bool PatchTiff(std::vector<uint8_t>& block, std::span<const TavTiffChange> changes)
{
    VectorBlock growing(block);
    return PatchTiff(growing, changes);
}

} // namespace TAVLib
