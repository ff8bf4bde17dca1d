// The boxes of ISO base media files (HEIF, AVIF, JPEG XL's container). Every size is checked against
// the bytes that are there: a damaged file gives nothing rather than a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

// The metadata of a HEIF or JPEG XL file as read, or the changes to write: nothing leaves a kind as
// the file has it (or says the file has none); an empty value removes it.
struct TavBmffMetadata {
    // The TIFF structure, from its header on.
    std::optional<std::vector<uint8_t>> exif;
    std::optional<std::string> xmp;
};

// Says why where the caller asks for it, and gives false: how the readers and writers of these files
// refuse.
bool Refuse(std::string* reason, std::string why);

// Where the TIFF header starts in the data of an Exif item or box: past a 4-byte offset to it, which
// may skip an "Exif\0\0" header. Nothing when it points past the data.
std::optional<size_t> ExifTiffStart(std::span<const uint8_t> data);

// The data of an Exif item or box for the TIFF structure, with the head of the old data when that
// parses (its offset, and what the offset skips), else an offset of 0.
std::vector<uint8_t> ExifPayload(std::span<const uint8_t> old, std::span<const uint8_t> tiff);

constexpr uint32_t BoxType(std::string_view name)
{
    return name.size() != 4 ? 0
                            : static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 |
                                  static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
                                  static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 |
                                  static_cast<uint32_t>(static_cast<uint8_t>(name[3]));
}

// The four characters, for messages.
std::string BoxName(uint32_t type);

struct TavBox {
    uint32_t type;
    // Of its header, of its payload (past the size, the type, a 64-bit size and a uuid's own type),
    // and past its end; all in the file.
    size_t start;
    size_t payload;
    size_t end;
};

// The boxes at the top of the file, or nothing when one of them does not fit it. A box of size 0
// reaches to its end.
std::optional<std::vector<TavBox>> TopBoxes(std::span<const uint8_t> file);

// The boxes inside a box, past the first skip bytes of its payload (4 for a full box's version and
// flags); nothing when one of them does not fit there or has a size of 0, which only the last box of
// a file may have.
std::optional<std::vector<TavBox>> ChildBoxes(std::span<const uint8_t> file, const TavBox& parent, size_t skip = 0);

// The first of the type, if any.
const TavBox* FindBox(const std::vector<TavBox>& boxes, uint32_t type);

// How many of the type.
size_t CountBoxes(const std::vector<TavBox>& boxes, uint32_t type);

struct TavFullBoxHeader {
    uint8_t version;
    uint32_t flags;
};

std::optional<TavFullBoxHeader> FullBoxHeaderOf(std::span<const uint8_t> file, const TavBox& box);

std::span<const uint8_t> PayloadOf(std::span<const uint8_t> file, const TavBox& box);

std::span<const uint8_t> BoxSpan(std::span<const uint8_t> file, const TavBox& box);

// Big-endian fields one after another. A read past the end fails the reader, which reads zero
// from then on, so that a parse checks once at its end.
class CTavFieldReader {
public:
    explicit CTavFieldReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    // Of 0 to 8 bytes; a field of 0 bytes is 0.
    uint64_t Read(size_t size);
    // Up to its terminating zero, which it passes.
    std::string ReadText();
    void Skip(size_t size);

    bool Failed() const { return m_failed; }
    size_t Position() const { return m_position; }
    size_t Left() const { return m_failed ? 0 : m_bytes.size() - m_position; }

private:
    bool Take(size_t size);

    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
    bool m_failed = false;
};

// The value's low size bytes, most significant first.
void AppendBigEndian(std::vector<uint8_t>& out, uint64_t value, size_t size);

// Whether the value can be written in a field of the size.
bool FitsField(uint64_t value, size_t size);

// A box with a 32-bit size when it fits, a 64-bit one otherwise.
std::vector<uint8_t> MakeBox(uint32_t type, std::span<const uint8_t> payload);

std::vector<uint8_t> MakeFullBox(uint32_t type, TavFullBoxHeader header, std::span<const uint8_t> body);

} // namespace TAVLib
