/*
 * Walks and builds the boxes of a file held in memory. Parsing goes through CTavFieldReader, whose
 * failure is sticky, and turns headers into TavBox offsets. These count from the start of the file
 * even for nested boxes, so helpers taking a TavBox need the same file span it was parsed from.
 * Writing appends big-endian fields to byte vectors.
 */
#include "image/IsoBmff.h"

#include <algorithm>

namespace TAVLib {

namespace {

constexpr size_t kUuidSize = 16;

} // namespace

bool Refuse(std::string* reason, std::string why)
{
    if (reason)
        *reason = std::move(why);
    return false;
}

std::optional<size_t> ExifTiffStart(std::span<const uint8_t> data)
{
    CTavFieldReader reader(data);
    const uint64_t offset = reader.Read(4);
    // The offset counts from the end of its own field: a value of 6, skipping "Exif\0\0", gives a
    // start of 10. An offset equal to Left() passes, so the start may be the very end of the data.
    if (reader.Failed() || offset > reader.Left())
        return std::nullopt;
    return 4 + static_cast<size_t>(offset);
}

std::vector<uint8_t> ExifPayload(std::span<const uint8_t> old, std::span<const uint8_t> tiff)
{
    std::vector<uint8_t> data(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(ExifTiffStart(old).value_or(0)));
    // A start that parses is at least 4, so an empty head means the old data gave none; four zero
    // bytes then serve as the offset.
    if (data.empty())
        data.resize(4);
    data.insert(data.end(), tiff.begin(), tiff.end());
    return data;
}

std::string BoxName(uint32_t type)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
        name += static_cast<char>(type >> shift);
    return name;
}

namespace {

// Only a box at the top of the file may reach to the end with a size of 0.
std::optional<std::vector<TavBox>> Boxes(std::span<const uint8_t> file, size_t begin, size_t end, bool top)
{
    if (begin > end || end > file.size())
        return std::nullopt;
    std::vector<TavBox> boxes;
    for (size_t pos = begin; pos < end;) {
        // The reader sees only the bytes from this box to the end of the range, so a header that
        // crosses that end fails and Position() is the header's length.
        CTavFieldReader header(file.subspan(pos, end - pos));
        uint64_t size = header.Read(4);
        const uint32_t type = static_cast<uint32_t>(header.Read(4));
        // A size of 1 means the real one follows the type in 64 bits. A size of 0 below the top
        // stays 0 and is refused further down.
        if (size == 1)
            size = header.Read(8);
        else if (size == 0 && top)
            size = end - pos;
        if (type == BoxType("uuid"))
            header.Skip(kUuidSize);
        // The size includes the header, so a size of 7 is refused. This lower bound also makes pos
        // advance on every turn, which ends the loop. Comparing with end - pos avoids the overflow
        // that adding a huge 64-bit size to pos could cause.
        if (header.Failed() || size < header.Position() || size > end - pos)
            return std::nullopt;
        boxes.push_back({type, pos, pos + header.Position(), pos + static_cast<size_t>(size)});
        pos += static_cast<size_t>(size);
    }
    return boxes;
}

} // namespace

std::optional<std::vector<TavBox>> TopBoxes(std::span<const uint8_t> file)
{
    return Boxes(file, 0, file.size(), true);
}

std::optional<std::vector<TavBox>> ChildBoxes(std::span<const uint8_t> file, const TavBox& parent, size_t skip)
{
    if (parent.end - parent.payload < skip)
        return std::nullopt;
    return Boxes(file, parent.payload + skip, parent.end, false);
}

// The result points into the vector, so it must not outlive it or a change that moves its
// elements.
const TavBox* FindBox(const std::vector<TavBox>& boxes, uint32_t type)
{
    const auto found = std::find_if(boxes.begin(), boxes.end(), [type](const TavBox& box) { return box.type == type; });
    return found == boxes.end() ? nullptr : &*found;
}

size_t CountBoxes(const std::vector<TavBox>& boxes, uint32_t type)
{
    return static_cast<size_t>(
        std::count_if(boxes.begin(), boxes.end(), [type](const TavBox& box) { return box.type == type; }));
}

std::optional<TavFullBoxHeader> FullBoxHeaderOf(std::span<const uint8_t> file, const TavBox& box)
{
    CTavFieldReader reader(PayloadOf(file, box));
    const auto version = static_cast<uint8_t>(reader.Read(1));
    const auto flags = static_cast<uint32_t>(reader.Read(3));
    if (reader.Failed())
        return std::nullopt;
    return TavFullBoxHeader{version, flags};
}

std::span<const uint8_t> PayloadOf(std::span<const uint8_t> file, const TavBox& box)
{
    return file.subspan(box.payload, box.end - box.payload);
}

std::span<const uint8_t> BoxSpan(std::span<const uint8_t> file, const TavBox& box)
{
    return file.subspan(box.start, box.end - box.start);
}

bool CTavFieldReader::Take(size_t size)
{
    // The position never passes the end, so the subtraction cannot wrap, whereas adding size to
    // the position could.
    if (m_failed || size > m_bytes.size() - m_position)
        m_failed = true;
    return !m_failed;
}

uint64_t CTavFieldReader::Read(size_t size)
{
    // A refused read leaves the position where it was; more than 8 bytes would not fit the result.
    if (size > 8 || !Take(size)) {
        m_failed = true;
        return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | m_bytes[m_position + i];
    m_position += size;
    return value;
}

std::string CTavFieldReader::ReadText()
{
    // After a failure the search runs over an empty range, finds no zero and gives an empty text.
    const auto rest = m_bytes.subspan(m_failed ? m_bytes.size() : m_position);
    const auto zero = std::find(rest.begin(), rest.end(), 0);
    if (zero == rest.end()) {
        m_failed = true;
        return {};
    }
    std::string text(rest.begin(), zero);
    m_position += text.size() + 1;
    return text;
}

void CTavFieldReader::Skip(size_t size)
{
    if (Take(size))
        m_position += size;
}

void AppendBigEndian(std::vector<uint8_t>& out, uint64_t value, size_t size)
{
    // Testing before decrementing lets the unsigned index stop at 0. With size 2, 0x1234 gives 12
    // 34. A size above 8 would shift by the full width of the value or more, which is undefined.
    for (size_t i = size; i-- > 0;)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool FitsField(uint64_t value, size_t size)
{
    // The first test also keeps the shift below 64 bits. For size 1, 255 fits and 256 does not.
    return size >= 8 || value >> (8 * size) == 0;
}

std::vector<uint8_t> MakeBox(uint32_t type, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> box;
    // The size field counts the header too, 8 bytes here and 16 in the long form, so the short
    // form holds payloads of up to 4294967287 bytes.
    if (FitsField(payload.size() + 8, 4)) {
        AppendBigEndian(box, payload.size() + 8, 4);
        AppendBigEndian(box, type, 4);
    } else {
        AppendBigEndian(box, 1, 4);
        AppendBigEndian(box, type, 4);
        AppendBigEndian(box, payload.size() + 16, 8);
    }
    box.insert(box.end(), payload.begin(), payload.end());
    return box;
}

std::vector<uint8_t> MakeFullBox(uint32_t type, TavFullBoxHeader header, std::span<const uint8_t> body)
{
    // Only the low 24 bits of flags are written: version 0 with flags 1 gives 00 00 00 01.
    std::vector<uint8_t> payload = {header.version, static_cast<uint8_t>(header.flags >> 16),
                                    static_cast<uint8_t>(header.flags >> 8), static_cast<uint8_t>(header.flags)};
    payload.insert(payload.end(), body.begin(), body.end());
    return MakeBox(type, payload);
}

} // namespace TAVLib
