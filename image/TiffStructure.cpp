/*
 * Turns a block of bytes into a flat list of TIFF directories, with the positions of their
 * entries, values and incoming links. Read checks the byte order mark, then Walk records the first
 * directory and calls itself for the directories that one points at and for the next in the chain.
 * The byte order found in the header steers all later 16-bit and 32-bit access. The block itself
 * is not kept: callers pass it again with each access, and positions go stale once directories
 * move.
 */
#include "image/TiffStructure.h"

#include <algorithm>

namespace TAVLib {

namespace {

// More entries than any real directory holds: a pointer into text or padding reads as thousands.
constexpr uint16_t kMostEntries = 1000;
// Sub-images beyond these carry no names of the engine's.
constexpr size_t kMostSubImages = 9;
// Counted from the main image at 0: Thumbnail is 1, Image2 is 2, and Image3 is 3, where following
// next-links stops.
constexpr size_t kMostChained = 3;

struct ChildDirectory {
    uint16_t pointerTag;
    const char* group;
};

// The directories an EXIF structure hangs below its main ones.
constexpr ChildDirectory kImageChildren[] = {{kExifPointerTag, "Photo"}, {kGpsPointerTag, "GPSInfo"}};
constexpr ChildDirectory kPhotoChildren[] = {{kInteropPointerTag, "Iop"}};

} // namespace

// With 0 for an undefined type, Walk records such an entry as having an empty value inside the
// entry, whatever its count.
size_t TiffTypeSize(uint16_t type)
{
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4: // LONG
    case 9: // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5: // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

// The first entry wins when a tag occurs twice. The pointer leads into the entries vector, so it
// must not outlive a change to it.
const TavTiffEntry* TavTiffDirectory::Find(uint16_t tag) const
{
    const auto found = std::find_if(entries.begin(), entries.end(), [tag](const TavTiffEntry& e) { return e.tag == tag; });
    return found == entries.end() ? nullptr : &*found;
}

// Neither this nor the other three accessors check bounds: the caller makes sure the bytes lie in
// the block.
uint16_t CTavTiffStructure::Read16(std::span<const uint8_t> block, size_t at) const
{
    return m_bigEndian ? static_cast<uint16_t>(block[at] << 8 | block[at + 1])
                       : static_cast<uint16_t>(block[at + 1] << 8 | block[at]);
}

uint32_t CTavTiffStructure::Read32(std::span<const uint8_t> block, size_t at) const
{
    uint32_t value = 0;
    // The bytes 00 00 01 02 give 258 in big-endian order and 0x02010000 in little-endian order.
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(block[at + i]) << (m_bigEndian ? 24 - 8 * i : 8 * i);
    return value;
}

void CTavTiffStructure::Write16(std::span<uint8_t> block, size_t at, uint16_t value) const
{
    block[at + (m_bigEndian ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
    block[at + (m_bigEndian ? 1 : 0)] = static_cast<uint8_t>(value);
}

void CTavTiffStructure::Write32(std::span<uint8_t> block, size_t at, uint32_t value) const
{
    for (size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<uint8_t>(value >> (m_bigEndian ? 24 - 8 * i : 8 * i));
}

const TavTiffDirectory* CTavTiffStructure::Find(std::string_view group) const
{
    const auto found = std::find_if(m_directories.begin(), m_directories.end(),
                                    [group](const TavTiffDirectory& d) { return d.group == group; });
    return found == m_directories.end() ? nullptr : &*found;
}

std::optional<CTavTiffStructure> CTavTiffStructure::Read(std::span<const uint8_t> block)
{
    // Walk relies on this minimum too, where it subtracts 4 from the block size.
    if (block.size() < 8)
        return std::nullopt;
    CTavTiffStructure tiff;
    if (block[0] == 'M' && block[1] == 'M')
        tiff.m_bigEndian = true;
    else if (block[0] != 'I' || block[1] != 'I')
        return std::nullopt;
    // 42 for TIFF; the raw formats built on it (ORF, RW2) put their own numbers here.
    tiff.Walk(block, "Image", tiff.Read32(block, 4), {4, std::nullopt, 0});
    if (tiff.m_directories.empty())
        return std::nullopt;
    return tiff;
}

void CTavTiffStructure::Walk(std::span<const uint8_t> block, const std::string& group, size_t at, TavTiffLink link)
{
    const auto known = [&](size_t offset) {
        return std::any_of(m_directories.begin(), m_directories.end(), [offset](const auto& d) { return d.at == offset; });
    };
    // Offsets below 8 lie in the header, and the 0 that ends a chain stops here as well. Refusing
    // a known offset breaks loops, and a directory reachable twice keeps the name it was first
    // reached by.
    if (at < 8 || at + 2 > block.size() || known(at))
        return;
    const uint16_t count = Read16(block, at);
    // Two entries need 2 + 24 + 4 = 30 bytes, next-link included, so that link can be read later
    // without another check.
    if (count == 0 || count > kMostEntries || at + 2 + 12 * size_t(count) + 4 > block.size())
        return;
    TavTiffDirectory directory{group, at, link, {}};
    for (size_t i = 0; i < count; ++i) {
        const size_t entryAt = at + 2 + 12 * i;
        TavTiffEntry entry{Read16(block, entryAt), Read16(block, entryAt + 2), Read32(block, entryAt + 4), entryAt, 0, 0};
        // In 64 bits, because 8 bytes times a 32-bit count can overflow 32.
        const uint64_t size = uint64_t(TiffTypeSize(entry.type)) * entry.count;
        // Only the size is capped. The value may still run past the end of the block, so its users
        // check the range.
        entry.valueSize = static_cast<size_t>(std::min<uint64_t>(size, block.size()));
        entry.valueAt = size <= 4 ? entryAt + 8 : Read32(block, entryAt + 8);
        directory.entries.push_back(entry);
    }
    // Recorded before its children are walked, so that a pointer back to it is recognised. The
    // index stays valid when a nested Walk grows the vector, which a reference might not.
    const size_t index = m_directories.size();
    m_directories.push_back(directory);

    const auto child = [&](const TavTiffEntry* pointer, const char* childGroup) {
        // A pointer of several counts has its value elsewhere, wherever its offset says.
        if (pointer && pointer->count >= 1 && (pointer->type == 4 || pointer->type == 13) &&
            pointer->valueAt <= block.size() - 4)
            Walk(block, childGroup, Read32(block, pointer->valueAt), {pointer->valueAt, index, pointer->tag});
    };
    const std::span<const ChildDirectory> children = group == "Image"   ? std::span<const ChildDirectory>(kImageChildren)
                                                     : group == "Photo" ? std::span<const ChildDirectory>(kPhotoChildren)
                                                                        : std::span<const ChildDirectory>();
    for (const ChildDirectory& c : children)
        child(m_directories[index].Find(c.pointerTag), c.group);
    const TavTiffEntry* found = group == "Image" ? m_directories[index].Find(kSubIfdsTag) : nullptr;
    // A copy: walking adds directories, which moves the entries.
    if (const std::optional<TavTiffEntry> subIfds = found ? std::optional(*found) : std::nullopt;
        subIfds && (subIfds->type == 4 || subIfds->type == 13) && subIfds->valueAt + 4 * size_t(subIfds->count) <= block.size()) {
        // A single offset sits in the entry itself, several lie in an array elsewhere; valueAt
        // covers both.
        for (size_t i = 0; i < std::min<size_t>(subIfds->count, kMostSubImages); ++i)
            Walk(block, "SubImage" + std::to_string(i + 1), Read32(block, subIfds->valueAt + 4 * i),
                 {subIfds->valueAt + 4 * i, index, kSubIfdsTag});
    }
    // The chain: the main image, its thumbnail, further pages.
    const size_t position = group == "Image"              ? 0
                            : group == "Thumbnail"        ? 1
                            : group.starts_with("Image") ? std::stoul(group.substr(5))
                                                          : kMostChained;
    // Photo, GPSInfo, Iop and the sub-images get kMostChained as their position, so their
    // next-links are not followed.
    if (position < kMostChained) {
        const size_t linkAt = m_directories[index].NextLinkAt();
        const std::string next = position == 0 ? "Thumbnail" : "Image" + std::to_string(position + 1);
        Walk(block, next, Read32(block, linkAt), {linkAt, std::nullopt, 0});
    }
}

} // namespace TAVLib
