#include "image/PngChunks.h"

#include "core/TavTextUtil.h"
#include "image/ChunkPlan.h"
#include "image/PhotoshopResources.h"
#include "image/PngText.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace TAVLib {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
// The length, type and CRC around a chunk's data.
constexpr size_t kChunkOverhead = 12;
constexpr uint32_t kLargestChunk = 0x7fffffff;
constexpr std::string_view kExifHeader{"Exif\0\0", 6};
constexpr std::string_view kRawProfile = "Raw profile type ";
constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
constexpr uint8_t kIptcDatasetMarker = 0x1c;

enum Kind { kExif, kIptc, kXmp, kKinds };

// How a chunk holds its kind: as its data (eXIf), as a raw profile in its text, or as its text (XMP).
enum class Form { Data, RawProfile, Text };

struct Holding {
    Kind kind;
    Form form;
};

// What becomes of a chunk that holds a changed kind: kept as it is (nothing), removed (empty) or
// replaced; and whether it holds the new value then.
struct Rewrite {
    std::optional<Bytes> chunk;
    bool holds;
};


bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

void PutBigEndian(Bytes& out, uint32_t value)
{
    out.insert(out.end(), {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                           static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

std::optional<Bytes> Chunk(std::string_view type, std::span<const uint8_t> data)
{
    if (data.size() > kLargestChunk)
        return std::nullopt;
    Bytes chunk;
    chunk.reserve(kChunkOverhead + data.size());
    PutBigEndian(chunk, static_cast<uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(type.size() + data.size()));
    PutBigEndian(chunk, static_cast<uint32_t>(crc));
    return chunk;
}

std::optional<Bytes> TextChunk(const TavPngText& text) { return Chunk(text.type, PngTextData(text)); }

std::optional<Holding> HoldingOf(std::span<const uint8_t> png, const TavPngChunk& chunk)
{
    if (chunk.type == "eXIf")
        return Holding{kExif, Form::Data};
    if (chunk.type != "tEXt" && chunk.type != "zTXt" && chunk.type != "iTXt")
        return std::nullopt;
    const std::string_view keyword = PngTextKeyword(PngChunkData(png, chunk));
    if (keyword == kXmpKeyword)
        return Holding{kXmp, Form::Text};
    if (!keyword.starts_with(kRawProfile))
        return std::nullopt;
    // ImageMagick names a profile after what it read it from: old versions "APP1" for EXIF from a
    // JPEG, all of them "8bim" for Photoshop resources, next to the IPTC of them as "iptc".
    const std::string_view name = keyword.substr(kRawProfile.size());
    if (name == "exif" || name == "APP1")
        return Holding{kExif, Form::RawProfile};
    if (name == "iptc" || name == "8bim")
        return Holding{kIptc, Form::RawProfile};
    if (name == "xmp")
        return Holding{kXmp, Form::RawProfile};
    return std::nullopt;
}

// The new bytes of a raw profile, or nothing when its old ones do not parse as what they hold.
std::optional<Bytes> ProfileWith(Kind kind, std::string_view name, std::span<const uint8_t> old, std::span<const uint8_t> value)
{
    if (kind == kExif) {
        Bytes bytes(kExifHeader.begin(), kExifHeader.end());
        bytes.insert(bytes.end(), value.begin(), value.end());
        return bytes;
    }
    // Old ImageMagick kept bare IPTC datasets; Exiv2 and ExifTool write a Photoshop resource.
    if (kind == kXmp || (!old.empty() && old[0] == kIptcDatasetMarker))
        return Bytes(value.begin(), value.end());
    return PhotoshopResourcesWithIptc(old, Bytes(value.begin(), value.end()), name == "8bim");
}

std::optional<Rewrite> Replacement(std::optional<Bytes> chunk, bool holds)
{
    return chunk ? std::optional(Rewrite{std::move(chunk), holds}) : std::nullopt;
}

std::optional<Rewrite> Rewritten(std::span<const uint8_t> png, const TavPngChunk& chunk, Holding holding,
                                 std::span<const uint8_t> value)
{
    // IPTC may share its chunk with other Photoshop resources, which stay.
    if (value.empty() && holding.kind != kIptc)
        return Rewrite{Bytes(), false};
    if (holding.form == Form::Data)
        return Replacement(Chunk(chunk.type, value), true);
    std::optional<TavPngText> text = ReadPngText(chunk.type, PngChunkData(png, chunk));
    if (!text)
        return std::nullopt;
    if (holding.form == Form::Text) {
        text->text.assign(value.begin(), value.end());
        return Replacement(TextChunk(*text), true);
    }
    const std::string name = text->keyword.substr(kRawProfile.size());
    const std::optional<Bytes> old = RawProfileBytes(text->text);
    const std::optional<Bytes> bytes = old ? ProfileWith(holding.kind, name, *old, value) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    if (bytes->empty())
        return Rewrite{Bytes(), false};
    // ImageMagick's "8bim" profile gets IPTC only where it has some: its "iptc" one is what readers take.
    const bool holds = !value.empty() && (name != "8bim" || PhotoshopResourceData(*old, kIptcResource));
    if (*bytes == *old)
        return Rewrite{std::nullopt, holds};
    text->text = RawProfileText(name, *bytes);
    return Replacement(TextChunk(*text), holds);
}

std::optional<Bytes> NewChunk(Kind kind, std::span<const uint8_t> value)
{
    if (kind == kExif)
        return Chunk("eXIf", value);
    if (kind == kXmp)
        return TextChunk({"iTXt", std::string(kXmpKeyword), false, "", "", std::string(value.begin(), value.end())});
    // No resources parse as a run of none.
    const std::optional<Bytes> resources = PhotoshopResourcesWithIptc({}, Bytes(value.begin(), value.end()));
    return TextChunk({"zTXt", std::string(kRawProfile) + "iptc", false, "", "", RawProfileText("iptc", *resources)});
}

} // namespace

std::optional<std::vector<TavPngChunk>> WalkPng(std::span<const uint8_t> png)
{
    if (!StartsWith(png, kSignature))
        return std::nullopt;
    std::vector<TavPngChunk> chunks;
    size_t pos = kSignature.size();
    while (chunks.empty() || chunks.back().type != "IEND") {
        if (png.size() - pos < kChunkOverhead)
            return std::nullopt;
        const uint8_t* at = png.data() + pos;
        const uint32_t length = static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
        if (length > kLargestChunk || length > png.size() - pos - kChunkOverhead)
            return std::nullopt;
        chunks.push_back({std::string(reinterpret_cast<const char*>(at + 4), 4), pos, pos + kChunkOverhead + length});
        if (chunks.front().type != "IHDR")
            return std::nullopt;
        pos = chunks.back().end;
    }
    return chunks;
}

std::span<const uint8_t> PngChunkData(std::span<const uint8_t> png, const TavPngChunk& chunk)
{
    return png.subspan(chunk.start + 8, chunk.end - chunk.start - kChunkOverhead);
}

std::vector<uint8_t> PngExifBlock(std::span<const uint8_t> png)
{
    const std::optional<std::vector<TavPngChunk>> chunks = WalkPng(png);
    if (!chunks)
        return {};
    for (const TavPngChunk& chunk : *chunks) {
        const std::optional<Holding> holding = HoldingOf(png, chunk);
        if (!holding || holding->kind != kExif)
            continue;
        const std::span<const uint8_t> data = PngChunkData(png, chunk);
        if (holding->form == Form::Data)
            return {data.begin(), data.end()};
        // Exiv2 passes over a profile without the header.
        const std::optional<TavPngText> text = ReadPngText(chunk.type, data);
        const std::optional<Bytes> profile = text ? RawProfileBytes(text->text) : std::nullopt;
        if (profile && StartsWith(*profile, kExifHeader))
            return {profile->begin() + kExifHeader.size(), profile->end()};
    }
    return {};
}

std::optional<std::vector<uint8_t>> PngWithMetadata(std::span<const uint8_t> png, const TavMetadataChanges& changes)
{
    const std::optional<std::vector<TavPngChunk>> chunks = WalkPng(png);
    if (!chunks)
        return std::nullopt;
    std::array<std::optional<std::span<const uint8_t>>, kKinds> values;
    if (changes.exif)
        values[kExif] = *changes.exif;
    if (changes.iptc)
        values[kIptc] = *changes.iptc;
    if (changes.xmp)
        values[kXmp] = AsBytes(*changes.xmp);

    TavChunkPlan plan(chunks->size());
    std::array<bool, kKinds> held{};
    for (size_t i = 0; i < chunks->size(); ++i) {
        const std::optional<Holding> holding = HoldingOf(png, (*chunks)[i]);
        if (!holding || !values[holding->kind])
            continue;
        std::optional<Rewrite> rewrite = Rewritten(png, (*chunks)[i], *holding, *values[holding->kind]);
        if (!rewrite)
            return std::nullopt;
        if (rewrite->chunk)
            plan.Replace(i, std::move(*rewrite->chunk));
        held[holding->kind] = held[holding->kind] || rewrite->holds;
    }
    // New chunks follow the header, as Exiv2 writes them: before the image data, where eXIf must be.
    for (const Kind kind : {kExif, kXmp, kIptc}) {
        if (!values[kind] || values[kind]->empty() || held[kind])
            continue;
        std::optional<Bytes> chunk = NewChunk(kind, *values[kind]);
        if (!chunk)
            return std::nullopt;
        plan.Add(0, std::move(*chunk));
    }

    Bytes out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(kSignature.size()));
    plan.AppendTo(out, png, *chunks);
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(chunks->back().end), png.end());
    return out;
}

} // namespace TAVLib
