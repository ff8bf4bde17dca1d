/*
 * Picks out the parts of an image file that make up the picture, so that a saved file can be
 * checked against its original while metadata may differ. FindPictureParts chooses a walker by the
 * first bytes, and the walker appends views of the picture data in the order it meets them.
 * MissingPicture runs this on both files and compares the two lists block by block. Reads go
 * through FileView, which checks bounds and byte order, so the walkers can follow offsets from
 * damaged files. The blocks are views, so the file's bytes must outlive them. Counting CIFF
 * records is a separate walk over nested heaps that uses the same FileView.
 */
#include "image/PictureParts.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

namespace TAVLib {

namespace {

// Bounds for damaged files: a directory chain that loops or claims millions of entries.
constexpr size_t kMaxDirectories = 256;
constexpr uint32_t kMaxArrayValues = 1u << 20;

constexpr uint16_t kStripOffsets = 0x111;
constexpr uint16_t kStripByteCounts = 0x117;
constexpr uint16_t kTileOffsets = 0x144;
constexpr uint16_t kTileByteCounts = 0x145;
constexpr uint16_t kSubDirectories = 0x14A;

class FileView {
public:
    FileView(std::span<const uint8_t> file, bool bigEndian = true) : m_file(file), m_bigEndian(bigEndian) {}

    size_t Size() const { return m_file.size(); }
    // The offset is tested first, so the subtraction cannot wrap and no sum can overflow, even for
    // 64-bit lengths.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= Size() && length <= Size() - offset; }
    bool StartsWith(std::string_view magic) const
    {
        return Has(0, magic.size()) && std::memcmp(m_file.data(), magic.data(), magic.size()) == 0;
    }
    // Past the end reads as zero: callers check Has where the difference matters.
    uint32_t Unsigned(uint64_t offset, int bytes) const
    {
        if (!Has(offset, static_cast<uint64_t>(bytes)))
            return 0;
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Takes the most significant byte first in either order. The little-endian bytes 2A 00
            // are read from the back, 00 and then 2A, which gives 42.
            const uint8_t byte = m_file[offset + static_cast<uint64_t>(m_bigEndian ? i : bytes - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }
    uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(Unsigned(offset, 2)); }
    uint32_t U32(uint64_t offset) const { return Unsigned(offset, 4); }
    // Clipped to the file.
    std::string_view Slice(uint64_t offset, uint64_t length) const
    {
        if (offset >= Size())
            return {};
        length = std::min<uint64_t>(length, Size() - offset);
        return {reinterpret_cast<const char*>(m_file.data() + offset), static_cast<size_t>(length)};
    }

private:
    std::span<const uint8_t> m_file;
    bool m_bigEndian;
};

// Everything from the start of scan on: the engine copies it as it is.
void AddJpegScan(const FileView& file, TavPictureParts& parts)
{
    uint64_t pos = 2;
    while (file.Has(pos, 4)) {
        if (file.Unsigned(pos, 1) != 0xFF)
            return;
        const uint32_t marker = file.Unsigned(pos + 1, 1);
        // A run of 0xFF before a marker is padding, so the walk moves on by one byte and looks
        // again.
        if (marker == 0xFF) {
            ++pos;
        } else if (marker == 0xDA) {
            parts.blocks.push_back(file.Slice(pos, file.Size() - pos));
            // The scan reaches to the end of the file, so later scans and anything after the end
            // of the image are compared too.
            return;
        } else if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            // These markers stand alone, with no length field after them.
            pos += 2;
        } else {
            // The length counts its own two bytes, so only the marker's two are added. Even a
            // length of zero moves the walk forward.
            pos += 2 + file.U16(pos + 2);
        }
    }
}

void AddPngChunks(const FileView& file, TavPictureParts& parts)
{
    uint64_t pos = 8;
    // A chunk has 12 bytes around its data: length, type and checksum.
    while (file.Has(pos, 12)) {
        const uint32_t length = file.U32(pos);
        const std::string_view type = file.Slice(pos + 4, 4);
        // Each chunk becomes a block of its own, so the same compressed data divided into other
        // IDAT chunks does not compare as equal.
        if (type == "IHDR" || type == "PLTE" || type == "IDAT")
            parts.blocks.push_back(file.Slice(pos + 8, length));
        pos += 12 + static_cast<uint64_t>(length);
    }
}

// The header with the colour data, and all that follows the image resources.
void AddPsdSections(const FileView& file, TavPictureParts& parts)
{
    const uint64_t resources = 26 + 4 + static_cast<uint64_t>(file.U32(26));
    if (!file.Has(resources, 4))
        return;
    const uint64_t layers = resources + 4 + file.U32(resources);
    // Stops before the length of the resources, which may change when metadata is edited.
    parts.blocks.push_back(file.Slice(0, resources));
    // A resource length that runs past the end gives an empty block here, as the minimum keeps the
    // subtraction from wrapping.
    parts.blocks.push_back(file.Slice(layers, file.Size() - std::min<uint64_t>(layers, file.Size())));
}

void AddJp2CodeStream(const FileView& file, TavPictureParts& parts)
{
    uint64_t pos = 0;
    while (file.Has(pos, 8)) {
        uint64_t length = file.U32(pos);
        uint64_t header = 8;
        // A length of 1 means that the real one follows as 64 bits, which makes the header 16
        // bytes; 0 means that the box runs to the end of the file.
        if (length == 1) {
            length = static_cast<uint64_t>(file.U32(pos + 8)) << 32 | file.U32(pos + 12);
            header = 16;
        } else if (length == 0) {
            length = file.Size() - pos;
        }
        if (length < header)
            return;
        // The box header is left out, so a code stream whose length is merely written in another
        // form still compares as equal.
        if (file.Slice(pos + 4, 4) == "jp2c")
            parts.blocks.push_back(file.Slice(pos + header, length - header));
        pos += length;
    }
}

class TiffWalker {
public:
    TiffWalker(const FileView& file, TavPictureParts& parts) : m_file(file), m_parts(parts) {}

    void Walk(uint32_t first)
    {
        // Directories are read in the order they were found. Those already seen are skipped, which
        // ends a chain that points back to itself.
        std::deque<uint32_t> pending{first};
        std::set<uint32_t> seen;
        while (!pending.empty() && seen.size() < kMaxDirectories) {
            const uint32_t offset = pending.front();
            pending.pop_front();
            // The offset is recorded before its bounds are checked, so bad offsets also count
            // towards kMaxDirectories.
            if (offset == 0 || !seen.insert(offset).second || !m_file.Has(offset, 2))
                continue;
            ReadDirectory(offset, seen.size() == 1, pending);
        }
    }

private:
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint64_t position;
    };

    void ReadDirectory(uint32_t offset, bool main, std::deque<uint32_t>& pending)
    {
        const uint16_t count = m_file.U16(offset);
        std::vector<uint32_t> strips, stripSizes, tiles, tileSizes;
        uint16_t read = 0;
        // Stops at the end of the file if the directory claims more entries than are there; read
        // then stays below count.
        for (; read < count && m_file.Has(offset + 2 + 12u * read, 12); ++read) {
            const uint64_t position = offset + 2 + 12u * read;
            const Entry entry{m_file.U16(position), m_file.U16(position + 2), m_file.U32(position + 4), position};
            if (entry.tag == kStripOffsets)
                strips = Values(entry);
            else if (entry.tag == kStripByteCounts)
                stripSizes = Values(entry);
            else if (entry.tag == kTileOffsets)
                tiles = Values(entry);
            else if (entry.tag == kTileByteCounts)
                tileSizes = Values(entry);
            else if (entry.tag == kSubDirectories) {
                const std::vector<uint32_t> children = Values(entry);
                // Subdirectories are queued before the link to the next directory, which is added
                // at the end.
                pending.insert(pending.end(), children.begin(), children.end());
            }
        }
        if (main)
            m_parts.mainDirectory = read > 0;
        // Done after the loop because offsets and sizes are separate entries, and both lists are
        // needed to form a block.
        AddData(strips, stripSizes);
        AddData(tiles, tileSizes);
        // The link follows the last entry, so it is looked for only when all entries were read.
        // Past the end it reads as zero, which Walk skips.
        if (read == count)
            pending.push_back(m_file.U32(offset + 2 + 12u * count));
    }

    // SHORT, LONG and IFD arrays; other types hold no offsets or sizes.
    std::vector<uint32_t> Values(const Entry& entry) const
    {
        const int size = entry.type == 3 ? 2 : (entry.type == 4 || entry.type == 13) ? 4 : 0;
        if (size == 0 || entry.count > kMaxArrayValues)
            return {};
        const uint64_t bytes = static_cast<uint64_t>(entry.count) * static_cast<uint64_t>(size);
        // Up to four bytes of values are stored in the entry itself, otherwise an offset to them.
        // Two SHORTs take 4 bytes and are read in place; three take 6 and are read from the
        // offset.
        const uint64_t start = bytes <= 4 ? entry.position + 8 : m_file.U32(entry.position + 8);
        if (!m_file.Has(start, bytes))
            return {};
        std::vector<uint32_t> values(entry.count);
        for (uint32_t i = 0; i < entry.count; ++i)
            values[i] = m_file.Unsigned(start + static_cast<uint64_t>(i) * static_cast<uint64_t>(size), size);
        return values;
    }

    // A strip or tile beyond the end of a cut-off file is no part of it; the engine then points
    // at whatever it likes, which is not compared either.
    void AddData(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& sizes)
    {
        // The lists are paired by index, and an offset without a size, or a size without an
        // offset, is passed over.
        for (size_t i = 0; i < offsets.size() && i < sizes.size(); ++i) {
            if (m_file.Has(offsets[i], sizes[i]))
                m_parts.blocks.push_back(m_file.Slice(offsets[i], sizes[i]));
        }
    }

    const FileView& m_file;
    TavPictureParts& m_parts;
};

bool IsTiff(const FileView& file)
{
    // The lengths are given because these signatures contain a zero byte, at which a plain literal
    // would end.
    return file.StartsWith(std::string_view("II*\0", 4)) || file.StartsWith(std::string_view("MM\0*", 4)) ||
           file.StartsWith("IIRO") || file.StartsWith("IIRS") || file.StartsWith("MMOR");
}

constexpr uint16_t kCiffTypeMask = 0x3800;
constexpr uint16_t kCiffInRecord = 0x4000;
constexpr uint16_t kCiffRawData = 0x2005;
constexpr uint16_t kCiffJpegFromRaw = 0x2007;

// One heap: its directory sits where the heap's last four bytes point.
int CountCiffHeap(const FileView& file, uint64_t start, uint64_t end, int depth)
{
    // The heap needs at least the four bytes of its directory pointer. The depth limit ends heaps
    // that contain themselves.
    if (depth > 8 || end < start + 4 || !file.Has(start, end - start))
        return 0;
    const uint64_t directory = start + file.U32(end - 4);
    if (!file.Has(directory, 2))
        return 0;
    const uint16_t count = file.U16(directory);
    int records = 0;
    // Each entry is 10 bytes: tag, size at 2 and offset at 6. Entries past the heap's end are not
    // read, whatever count says.
    for (uint64_t entry = directory + 2; entry + 10 <= end && entry < directory + 2 + 10u * count; entry += 10) {
        const uint16_t tag = file.U16(entry);
        const uint16_t type = tag & kCiffTypeMask;
        const uint16_t id = tag & 0x3FFF;
        // A nested heap adds the records inside it but is not counted itself. With the
        // kCiffInRecord bit set, the entry is treated as an ordinary record.
        if ((type == 0x2800 || type == 0x3000) && !(tag & kCiffInRecord))
            records += CountCiffHeap(file, start + file.U32(entry + 6), start + file.U32(entry + 6) + file.U32(entry + 2),
                                     depth + 1);
        else if (id != kCiffRawData && id != kCiffJpegFromRaw)
            ++records;
    }
    return records;
}

} // namespace

int CountCiffValueRecords(std::span<const uint8_t> bytes)
{
    const FileView file(bytes, false);
    // A file that is not of this kind gives 0, the same as one without such records.
    if (!file.StartsWith("II") || file.Slice(6, 8) != "HEAPCCDR")
        return 0;
    return CountCiffHeap(file, file.U32(2), file.Size(), 0);
}

TavPictureParts FindPictureParts(std::span<const uint8_t> bytes)
{
    TavPictureParts parts;
    const FileView file(bytes);
    if (file.StartsWith("\xFF\xD8")) {
        AddJpegScan(file, parts);
    } else if (file.StartsWith("\x89PNG\r\n\x1A\n")) {
        AddPngChunks(file, parts);
    } else if (file.StartsWith("8BPS")) {
        AddPsdSections(file, parts);
    } else if (file.StartsWith(std::string_view("\0\0\0\x0CjP  ", 8))) {
        AddJp2CodeStream(file, parts);
    } else if (IsTiff(file)) {
        // The first view reads big-endian, which the signatures do not depend on; the TIFF offsets
        // need the file's own byte order.
        const FileView tiff(bytes, file.StartsWith("MM"));
        TiffWalker(tiff, parts).Walk(tiff.U32(4));
    }
    return parts;
}

// Returns an empty string when nothing is missing, otherwise words naming what is. If neither file
// yields any blocks, as with an unknown format, the picture counts as kept.
std::string MissingPicture(std::span<const uint8_t> original, std::span<const uint8_t> saved, const TavSameBlock& same)
{
    const TavPictureParts before = FindPictureParts(original);
    const TavPictureParts after = FindPictureParts(saved);
    // Checked only if the original had a readable main directory, so a file damaged before the
    // save is not blamed on it.
    if (before.mainDirectory && !after.mainDirectory)
        return "the main image directory";
    // Number and order of the blocks must match in both cases; same only replaces the byte
    // comparison of each pair.
    const bool kept = same ? std::ranges::equal(before.blocks, after.blocks, same) : before.blocks == after.blocks;
    return kept ? std::string() : "the picture data";
}

} // namespace TAVLib
