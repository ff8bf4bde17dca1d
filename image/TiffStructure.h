// The directories of a TIFF structure (a TIFF file, a JPEG's EXIF block), read without the engine:
// where each entry and its value lie, so that an edit can change them without moving anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

struct TavTiffEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    // Of the 12-byte entry, and of its value: inside the entry when it takes 4 bytes or less.
    size_t at;
    size_t valueAt;
    size_t valueSize;
};

// Where the offset of a directory is written: the header, the previous directory's link, or the
// value of a pointer entry of another directory.
struct TavTiffLink {
    size_t at;
    // The directory holding the pointer entry, and its tag; none for the header and next-links.
    std::optional<size_t> parent;
    uint16_t pointerTag = 0;
};

struct TavTiffDirectory {
    // The engine's name of the group: Image, Thumbnail, Image2..., Photo, GPSInfo, Iop, SubImage1...
    std::string group;
    size_t at;
    TavTiffLink link;
    std::vector<TavTiffEntry> entries;

    const TavTiffEntry* Find(uint16_t tag) const;
    // Where the offset of the next directory in the chain is written.
    size_t NextLinkAt() const { return at + 2 + 12 * entries.size(); }
};

class CTavTiffStructure {
public:
    // Nothing when the header or the first directory does not parse. Directories whose entries do not
    // fit the block, and loops, end the walk where they begin.
    static std::optional<CTavTiffStructure> Read(std::span<const uint8_t> block);

    bool BigEndian() const { return m_bigEndian; }
    const std::vector<TavTiffDirectory>& Directories() const { return m_directories; }
    const TavTiffDirectory* Find(std::string_view group) const;

    uint16_t Read16(std::span<const uint8_t> block, size_t at) const;
    uint32_t Read32(std::span<const uint8_t> block, size_t at) const;
    void Write16(std::span<uint8_t> block, size_t at, uint16_t value) const;
    void Write32(std::span<uint8_t> block, size_t at, uint32_t value) const;

private:
    void Walk(std::span<const uint8_t> block, const std::string& group, size_t at, TavTiffLink link);

    bool m_bigEndian = false;
    std::vector<TavTiffDirectory> m_directories;
};

// Bytes of one element of a TIFF type, 0 for a type TIFF does not define.
size_t TiffTypeSize(uint16_t type);

inline constexpr uint16_t kExifPointerTag = 0x8769;
inline constexpr uint16_t kGpsPointerTag = 0x8825;
inline constexpr uint16_t kInteropPointerTag = 0xa005;
inline constexpr uint16_t kSubIfdsTag = 0x014a;
inline constexpr uint16_t kMakerNoteTag = 0x927c;
// Where a TIFF keeps IPTC, XMP and Photoshop's resources (with the digest of its IPTC).
inline constexpr uint16_t kIptcTag = 0x83bb;
inline constexpr uint16_t kXmpPacketTag = 0x02bc;
inline constexpr uint16_t kPhotoshopResourcesTag = 0x8649;

} // namespace TAVLib
