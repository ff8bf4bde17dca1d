/*
 * Rewrites the EXIF and XMP chunks of a WebP file held in memory by planning changes to its list
 * of chunks instead of editing bytes in place. WalkWebp checks the container's bounds once and
 * yields offsets; the other functions slice the same buffer with them unchecked, so a chunk list
 * must be used with the bytes it came from. WebpWithMetadata records replacements, removals and
 * additions in a TavChunkPlan by the original chunk indices, and Assemble then produces the new
 * bytes and sets the container size. The input stays unmodified, and the spans returned point into
 * it, so it must outlive them.
 */
#include "image/WebpChunks.h"

#include "image/ChunkPlan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace TAVLib {

namespace {

using Bytes = std::vector<uint8_t>;

// "RIFF", the size of what follows, "WEBP".
constexpr size_t kFileHeader = 12;
constexpr size_t kChunkHeader = 8;
// The largest container libwebp reads.
constexpr size_t kLargestRiff = 0xfffffff6;
constexpr std::string_view kExifHeader{"Exif\0\0", 6};
constexpr size_t kExtendedHeaderSize = 10;
constexpr uint8_t kAlphaFlag = 0x10;
constexpr uint8_t kExifFlag = 0x08;
constexpr uint8_t kXmpFlag = 0x04;

uint32_t ReadLittleEndian(std::span<const uint8_t> bytes, size_t at, int count)
{
    uint32_t value = 0;
    // Starts at the most significant byte: 34 12 with a count of 2 gives 0x12, then 0x1234.
    // Nothing is checked here, so callers make sure that at + count lies within the bytes.
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

void PutLittleEndian(Bytes& out, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

Bytes Chunk(std::string_view fourcc, std::span<const uint8_t> data)
{
    Bytes chunk(fourcc.begin(), fourcc.end());
    chunk.reserve(kChunkHeader + data.size() + 1);
    // The size field holds the length without padding: 5 bytes of data make a chunk of 8 + 5 + 1 =
    // 14 bytes whose size still says 5.
    PutLittleEndian(chunk, static_cast<uint32_t>(data.size()), 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2)
        chunk.push_back(0);
    return chunk;
}

std::optional<size_t> FirstOf(const std::vector<TavWebpChunk>& chunks, std::string_view fourcc)
{
    // The comparison covers all four characters, so the space in "XMP " and "VP8 " matters.
    const auto found = std::find_if(chunks.begin(), chunks.end(), [&](const TavWebpChunk& c) { return c.fourcc == fourcc; });
    return found == chunks.end() ? std::nullopt : std::optional(static_cast<size_t>(found - chunks.begin()));
}

std::optional<size_t> LastImageData(const std::vector<TavWebpChunk>& chunks)
{
    // Testing before the decrement lets the unsigned index reach 0 without wrapping, and an empty
    // list ends at once. Searching from the back puts new metadata behind the last frame of an
    // animation.
    for (size_t i = chunks.size(); i-- > 0;) {
        const std::string& fourcc = chunks[i].fourcc;
        if (fourcc == "ALPH" || fourcc == "VP8 " || fourcc == "VP8L" || fourcc == "ANMF")
            return i;
    }
    return std::nullopt;
}

struct Canvas {
    uint32_t width;
    uint32_t height;
    bool alpha;
};

// The canvas of a simple file, from the head of its bitstream.
std::optional<Canvas> CanvasOf(std::span<const uint8_t> webp, const TavWebpChunk& chunk)
{
    const std::span<const uint8_t> data = WebpChunkData(webp, chunk);
    if (chunk.fourcc == "VP8 ") {
        // A key frame's tag and start code, then 14 bits of width and 14 of height, each with 2 of scaling.
        if (data.size() < 10 || (data[0] & 1) != 0 || data[3] != 0x9d || data[4] != 0x01 || data[5] != 0x2a)
            return std::nullopt;
        const uint32_t width = ReadLittleEndian(data, 6, 2) & 0x3fff;
        const uint32_t height = ReadLittleEndian(data, 8, 2) & 0x3fff;
        // A zero side is refused because ExtendedHeader stores each side less one, which would
        // wrap.
        return width && height ? std::optional(Canvas{width, height, false}) : std::nullopt;
    }
    // The signature, then 14 bits of width and 14 of height less one, whether alpha is used, and 3
    // bits of version, which is 0.
    if (chunk.fourcc != "VP8L" || data.size() < 5 || data[0] != 0x2f)
        return std::nullopt;
    const uint32_t bits = ReadLittleEndian(data, 1, 4);
    if (bits >> 29 != 0)
        return std::nullopt;
    // For bits of 7848575, the low 14 bits are 639 and the next 14 are 479, which gives a canvas
    // of 640 by 480 without alpha.
    return Canvas{(bits & 0x3fff) + 1, (bits >> 14 & 0x3fff) + 1, (bits >> 28 & 1) != 0};
}

Bytes ExtendedHeader(const Canvas& canvas, uint8_t flags)
{
    // One byte of flags, three zero bytes and two sides of 3 bytes each make up the 10 bytes of
    // kExtendedHeaderSize.
    Bytes data = {static_cast<uint8_t>(flags | (canvas.alpha ? kAlphaFlag : 0)), 0, 0, 0};
    PutLittleEndian(data, canvas.width - 1, 3);
    PutLittleEndian(data, canvas.height - 1, 3);
    return Chunk("VP8X", data);
}

// The container with the plan's changes, or nothing when it would grow too large for one.
std::optional<Bytes> Assemble(std::span<const uint8_t> webp, const std::vector<TavWebpChunk>& chunks, const TavChunkPlan& plan)
{
    Bytes out(webp.begin(), webp.begin() + static_cast<std::ptrdiff_t>(kFileHeader));
    plan.AppendTo(out, webp, chunks);
    // The RIFF size leaves out "RIFF" and the size field itself but counts "WEBP". It is known
    // only once the plan has been applied, so the old size copied with the file header is
    // overwritten afterwards.
    const size_t riffSize = out.size() - 8;
    if (riffSize > kLargestRiff)
        return std::nullopt;
    Bytes size;
    PutLittleEndian(size, static_cast<uint32_t>(riffSize), 4);
    std::copy(size.begin(), size.end(), out.begin() + 4);
    // Whatever follows the container stays after it.
    out.insert(out.end(), webp.begin() + static_cast<std::ptrdiff_t>(chunks.back().end), webp.end());
    return out;
}

// Puts the value in the first chunk of its kind, in that chunk's form, and removes the others (all of
// them for an empty value).
void ReplaceAll(TavChunkPlan& plan, std::span<const uint8_t> webp, const std::vector<TavWebpChunk>& chunks,
                std::string_view fourcc, std::span<const uint8_t> value)
{
    bool written = false;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].fourcc != fourcc)
            continue;
        // With two EXIF chunks, a value replaces the first and drops the second, while an empty
        // value drops both.
        if (written || value.empty()) {
            plan.Drop(i);
            continue;
        }
        Bytes data;
        if (fourcc == "EXIF" && StartsWith(WebpChunkData(webp, chunks[i]), kExifHeader))
            data.assign(kExifHeader.begin(), kExifHeader.end());
        data.insert(data.end(), value.begin(), value.end());
        plan.Replace(i, Chunk(fourcc, data));
        written = true;
    }
}

} // namespace

std::optional<std::vector<TavWebpChunk>> WalkWebp(std::span<const uint8_t> webp)
{
    if (webp.size() < kFileHeader || !StartsWith(webp, "RIFF") || std::memcmp(webp.data() + 8, "WEBP", 4) != 0)
        return std::nullopt;
    const size_t riffSize = ReadLittleEndian(webp, 4, 4);
    // The file has at least 12 bytes here, so the subtraction cannot wrap. A file longer than its
    // container is accepted.
    if (riffSize > webp.size() - 8)
        return std::nullopt;
    const size_t end = 8 + riffSize;
    std::vector<TavWebpChunk> chunks;
    for (size_t pos = kFileHeader; pos < end;) {
        if (end - pos < kChunkHeader)
            return std::nullopt;
        const size_t size = ReadLittleEndian(webp, pos + 4, 4);
        const size_t padded = size + size % 2;
        // Compares with the room left after the chunk header, which the check above keeps from
        // wrapping. The pad byte must be there too, even for the last chunk. A chunk at 12 with 5
        // bytes of data has them at 20 and ends at 26, where the next one starts.
        if (padded > end - pos - kChunkHeader)
            return std::nullopt;
        const std::string fourcc(reinterpret_cast<const char*>(webp.data() + pos), 4);
        chunks.push_back({fourcc, pos, pos + kChunkHeader + padded, size});
        pos = chunks.back().end;
    }
    // Also catches a RIFF size of 4 or less, for which the loop does not run. Callers rely on at
    // least one chunk when they use front() and back().
    if (chunks.empty())
        return std::nullopt;
    return chunks;
}

std::span<const uint8_t> WebpChunkData(std::span<const uint8_t> webp, const TavWebpChunk& chunk)
{
    return webp.subspan(chunk.start + kChunkHeader, chunk.size);
}

std::span<const uint8_t> WebpExifBlock(std::span<const uint8_t> webp)
{
    const std::optional<std::vector<TavWebpChunk>> chunks = WalkWebp(webp);
    const std::optional<size_t> exif = chunks ? FirstOf(*chunks, "EXIF") : std::nullopt;
    if (!exif)
        return {};
    const std::span<const uint8_t> data = WebpChunkData(webp, (*chunks)[*exif]);
    return StartsWith(data, kExifHeader) ? data.subspan(kExifHeader.size()) : data;
}

std::optional<std::vector<uint8_t>> WebpWithMetadata(std::span<const uint8_t> webp, const TavMetadataChanges& changes)
{
    const std::optional<std::vector<TavWebpChunk>> chunks = WalkWebp(webp);
    // An empty IPTC value passes, since it asks only for a removal and there is nothing to remove.
    if (!chunks || (changes.iptc && !changes.iptc->empty()))
        return std::nullopt;
    const TavWebpChunk& first = chunks->front();
    const bool extended = first.fourcc == "VP8X";
    // The size check is what allows data[0] of the extended header to be read further down.
    if (extended ? first.size < kExtendedHeaderSize : first.fourcc != "VP8 " && first.fourcc != "VP8L")
        return std::nullopt;

    const std::optional<size_t> exif = FirstOf(*chunks, "EXIF");
    const std::optional<size_t> xmp = FirstOf(*chunks, "XMP ");
    std::optional<std::span<const uint8_t>> packet;
    // An unset change leaves that kind alone, while a set but empty one removes it; packet keeps
    // this difference for XMP.
    if (changes.xmp)
        packet = std::span(reinterpret_cast<const uint8_t*>(changes.xmp->data()), changes.xmp->size());
    TavChunkPlan plan(chunks->size());
    if (changes.exif)
        ReplaceAll(plan, webp, *chunks, "EXIF", *changes.exif);
    if (packet)
        ReplaceAll(plan, webp, *chunks, "XMP ", *packet);

    // Only a kind the file has no chunk for is added; ReplaceAll has already dealt with the
    // others.
    const bool addsExif = changes.exif && !changes.exif->empty() && !exif;
    const bool addsXmp = packet && !packet->empty() && !xmp;
    if (addsExif || addsXmp) {
        const std::optional<size_t> image = LastImageData(*chunks);
        if (!image)
            return std::nullopt;
        if (addsExif)
            plan.Add(*image, Chunk("EXIF", *changes.exif));
        // New XMP goes behind the file's own EXIF chunk if there is one. When both are new they
        // share the image's index, so EXIF is added first.
        if (addsXmp)
            plan.Add(exif ? *exif : *image, Chunk("XMP ", *packet));
    }

    const bool hasExif = changes.exif ? !changes.exif->empty() : exif.has_value();
    const bool hasXmp = packet ? !packet->empty() : xmp.has_value();
    // Limits which flag bits may change, so a kind the caller left alone keeps its bit as the file
    // had it.
    const uint8_t changed = (changes.exif ? kExifFlag : 0) | (packet ? kXmpFlag : 0);
    const uint8_t flags = (hasExif ? kExifFlag : 0) | (hasXmp ? kXmpFlag : 0);
    if (extended) {
        const std::span<const uint8_t> header = WebpChunkData(webp, first);
        Bytes data(header.begin(), header.end());
        // With a header of 0x1c and EXIF removed, changed is 0x08 and flags is 0x04, so the result
        // is 0x14: alpha and XMP stay set.
        data[0] = static_cast<uint8_t>((data[0] & ~changed) | (flags & changed));
        if (data[0] != header[0])
            plan.Replace(0, Chunk("VP8X", data));
    } else if (flags & changed) {
        // A simple file from which metadata is only removed does not get here and needs no
        // extended header.
        const std::optional<Canvas> canvas = CanvasOf(webp, first);
        if (!canvas)
            return std::nullopt;
        plan.Add(std::nullopt, ExtendedHeader(*canvas, flags));
    }
    return Assemble(webp, *chunks, plan);
}

} // namespace TAVLib
