/*
 * Edits runs of Photoshop resource blocks and puts the result back into the JPEG or Photoshop file
 * around them. ParsePhotoshopResources turns a run into offsets and views, and the editing
 * functions build a new run by copying whole blocks between those offsets. The JPEG and PSD
 * functions find the run in its container, call the run functions, and write new length fields
 * around the result. A run that does not parse is not edited, and the functions that change a file
 * in place then leave that run as it was. Views returned here point into the caller's bytes, so
 * they last only as long as those bytes do.
 */
#include "image/PhotoshopResources.h"

#include "core/TavMd5.h"
#include "image/JpegSegments.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

namespace TAVLib {

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kApp13 = 0xED;
// The length is given because the signature includes its closing zero byte: 13 characters and the
// zero make 14.
constexpr std::string_view kPhotoshop{"Photoshop 3.0\0", 14};
constexpr std::string_view kResourceSignature = "8BIM";

// Does no bounds check of its own: callers first make sure that the bytes are there.
uint32_t ReadBigEndian(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

bool IsPhotoshopSegment(const uint8_t* payload, size_t size)
{
    return size >= kPhotoshop.size() && std::memcmp(payload, kPhotoshop.data(), kPhotoshop.size()) == 0;
}

// The header before the colour data: signature, version, reserved bytes, channels, size, depth, mode.
constexpr size_t kPsdHeaderSize = 26;
constexpr std::string_view kPsdSignature = "8BPS";

} // namespace

// One malformed block fails the whole run, so that callers never rewrite a run of which they
// understood only a part. On success the blocks cover the run without gaps: each starts where the
// one before it ended.
std::optional<std::vector<TavResourceBlock>> ParsePhotoshopResources(std::span<const uint8_t> blocks)
{
    const uint8_t* data = blocks.data();
    const size_t size = blocks.size();
    std::vector<TavResourceBlock> parsed;
    size_t pos = 0;
    while (pos < size) {
        // Photoshop writes "8BIM"; other programs their own signatures, which readers pass over.
        if (size - pos < 6)
            return std::nullopt;
        const uint16_t id = static_cast<uint16_t>(ReadBigEndian(data + pos + 4, 2));
        // A Pascal name padded to an even length, then the size and the data, padded likewise.
        size_t next = pos + 6;
        if (next >= size)
            return std::nullopt;
        // The length byte counts towards the padding. An empty name takes 1 byte and is padded to
        // 2; a name of three characters takes 4 and needs no padding.
        const size_t nameLength = data[next] + 1u;
        next += nameLength + (nameLength % 2);
        if (next + 4 > size)
            return std::nullopt;
        const uint32_t length = ReadBigEndian(data + next, 4);
        next += 4;
        // Compared with what is left rather than added to next, so that a huge length cannot
        // overflow. The check above guarantees that next is not past the end.
        if (length > size - next)
            return std::nullopt;
        const std::span<const uint8_t> blockData(data + next, length);
        // The last block may lack its padding byte; the end is then clipped to the run instead of
        // failing it.
        next = std::min(next + length + (length % 2), size);
        parsed.push_back({id, std::memcmp(data + pos, kResourceSignature.data(), 4) == 0, pos, next, blockData});
        pos = next;
    }
    return parsed;
}

// No data at all removes the resource, while an empty vector writes a block with zero bytes of
// data.
std::optional<std::vector<uint8_t>> PhotoshopResourcesWith(std::span<const uint8_t> blocks, uint16_t id,
                                                           const std::optional<std::vector<uint8_t>>& data)
{
    const std::optional<std::vector<TavResourceBlock>> parsed = ParsePhotoshopResources(blocks);
    if (!parsed)
        return std::nullopt;
    // Reads data without checking it, so it may be called only where data is known to hold a
    // value.
    const auto block = [&] {
        const auto size = static_cast<uint32_t>(data->size());
        // Signature, id, an empty name padded to two bytes, size.
        const uint8_t header[] = {'8', 'B', 'I', 'M', static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0,
                                  static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                                  static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
        std::vector<uint8_t> bytes;
        bytes.reserve(sizeof header + size + 1);
        bytes.insert(bytes.end(), std::begin(header), std::end(header));
        bytes.insert(bytes.end(), data->begin(), data->end());
        // The padding byte is not part of the size written in the header: 5 bytes of data give
        // size 5 and take up 6.
        if (size % 2)
            bytes.push_back(0);
        return bytes;
    };
    std::vector<uint8_t> out;
    bool written = false;
    for (const TavResourceBlock& resource : *parsed) {
        // A block with the same id but another signature is a different resource, and is copied
        // like the rest.
        if (resource.id != id || !resource.photoshop) {
            out.insert(out.end(), blocks.begin() + static_cast<std::ptrdiff_t>(resource.start),
                       blocks.begin() + static_cast<std::ptrdiff_t>(resource.end));
        } else if (data && !written) {
            // The first match is replaced where it stands. Later duplicates match neither branch
            // and are dropped, so one block with this id remains.
            const std::vector<uint8_t> replaced = block();
            out.insert(out.end(), replaced.begin(), replaced.end());
            written = true;
        }
    }
    if (data && !written) {
        const std::vector<uint8_t> added = block();
        out.insert(out.end(), added.begin(), added.end());
    }
    return out;
}

std::optional<std::vector<uint8_t>> PhotoshopResourcesWithIptc(std::span<const uint8_t> blocks,
                                                               const std::vector<uint8_t>& iptc, bool onlyExisting)
{
    const std::optional<std::vector<TavResourceBlock>> parsed = ParsePhotoshopResources(blocks);
    if (!parsed)
        return std::nullopt;
    // Looks at the run as it was given, before the IPTC block is replaced, so the answer for the
    // digest does not depend on the first step.
    const auto has = [&](uint16_t id) {
        return std::any_of(parsed->begin(), parsed->end(), [id](const TavResourceBlock& b) { return b.photoshop && b.id == id; });
    };
    // Both reasons for no value end in the same removal: empty IPTC drops the block, and with
    // onlyExisting an absent block has nothing to drop, so the run stays as it is.
    const auto wanted = [&](uint16_t id, std::vector<uint8_t> data) {
        return iptc.empty() || (onlyExisting && !has(id)) ? std::nullopt : std::optional(std::move(data));
    };
    const std::optional<std::vector<uint8_t>> withIptc = PhotoshopResourcesWith(blocks, kIptcResource, wanted(kIptcResource, iptc));
    if (!withIptc)
        return std::nullopt;
    const std::array<uint8_t, 16> digest = Md5(iptc);
    // The second pass works on the output of the first, so the result holds both changes. For
    // empty IPTC the digest computed above goes unused and the old one is removed.
    return PhotoshopResourcesWith(*withIptc, kIptcDigestResource,
                                  wanted(kIptcDigestResource, std::vector<uint8_t>(digest.begin(), digest.end())));
}

std::optional<std::vector<uint8_t>> PhotoshopResourcesWithout(std::span<const uint8_t> blocks, uint16_t removed)
{
    return PhotoshopResourcesWith(blocks, removed, std::nullopt);
}

void RemoveJpegResource(std::vector<uint8_t>& jpeg, uint16_t resource)
{
    // The list of rewritten segments points into head.segments, and the payloads are views into
    // jpeg, so neither may change until the new file is built.
    const TavJpegHead head = WalkJpegHead(jpeg);
    // Most files hold no such resource: they are left without a copy.
    std::vector<std::pair<const TavJpegSegment*, std::vector<uint8_t>>> rewritten;
    for (const TavJpegSegment& segment : head.segments) {
        const std::span<const uint8_t> payload = PayloadOf(jpeg, segment);
        if (segment.marker != kApp13 || !IsPhotoshopSegment(payload.data(), payload.size()))
            continue;
        std::optional<std::vector<uint8_t>> kept =
            PhotoshopResourcesWithout(payload.subspan(kPhotoshop.size()), resource);
        // Removal can only shorten a run, so an equal size means that nothing was removed. An
        // empty run is listed as well, which also drops a segment that held the signature alone.
        if (kept && (kept->empty() || kept->size() != payload.size() - kPhotoshop.size()))
            rewritten.emplace_back(&segment, std::move(*kept));
    }
    if (rewritten.empty())
        return;
    std::vector<uint8_t> out;
    out.reserve(jpeg.size());
    size_t copied = 0;
    for (const auto& [segment, kept] : rewritten) {
        // Copies what lies between the last rewritten segment and this one; that relies on the
        // segments being listed in file order.
        out.insert(out.end(), jpeg.begin() + static_cast<long>(copied), jpeg.begin() + static_cast<long>(segment->start));
        if (!kept.empty()) {
            // The length counts its own two bytes but not the marker: 100 bytes of resources give
            // 2 + 14 + 100 = 116. It fits 16 bits because the run is no longer than the one it
            // replaces.
            const size_t length = 2 + kPhotoshop.size() + kept.size();
            out.insert(out.end(), {kMarker, kApp13, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
            out.insert(out.end(), kPhotoshop.begin(), kPhotoshop.end());
            out.insert(out.end(), kept.begin(), kept.end());
        }
        copied = segment->end;
    }
    out.insert(out.end(), jpeg.begin() + static_cast<long>(copied), jpeg.end());
    jpeg = std::move(out);
}

// The result is a view into blocks, not a copy. A run that does not parse gives the same answer as
// one without the resource.
std::optional<std::span<const uint8_t>> PhotoshopResourceData(std::span<const uint8_t> blocks, uint16_t id)
{
    const std::optional<std::vector<TavResourceBlock>> parsed = ParsePhotoshopResources(blocks);
    if (!parsed)
        return std::nullopt;
    for (const TavResourceBlock& block : *parsed) {
        if (block.photoshop && block.id == id)
            return block.data;
    }
    return std::nullopt;
}

std::vector<uint8_t> PhotoshopBlockFirst(std::span<const uint8_t> blocks)
{
    std::vector<uint8_t> out(blocks.begin(), blocks.end());
    const std::optional<std::vector<TavResourceBlock>> parsed = ParsePhotoshopResources(blocks);
    // A run that is broken, empty or already in order comes back as an unchanged copy, and so does
    // one without any Photoshop block.
    if (!parsed || parsed->empty() || parsed->front().photoshop)
        return out;
    const auto first = std::find_if(parsed->begin(), parsed->end(), [](const TavResourceBlock& b) { return b.photoshop; });
    if (first == parsed->end())
        return out;
    // Moved, not rewritten: every block keeps its bytes.
    out.assign(blocks.begin() + static_cast<std::ptrdiff_t>(first->start), blocks.begin() + static_cast<std::ptrdiff_t>(first->end));
    // The blocks that stood before the moved one follow it in their old order, then the rest: A,
    // B, 8BIM, C becomes 8BIM, A, B, C.
    out.insert(out.end(), blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(first->start));
    out.insert(out.end(), blocks.begin() + static_cast<std::ptrdiff_t>(first->end), blocks.end());
    return out;
}

namespace {

// Where the length of the resource section is, and the section's size.
std::optional<std::pair<size_t, size_t>> PsdResourceSection(std::span<const uint8_t> psd)
{
    // The 8 bytes are the two length fields, of the colour data and of the resources, which are
    // there even when both sections are empty.
    if (psd.size() < kPsdHeaderSize + 8 || std::memcmp(psd.data(), kPsdSignature.data(), 4) != 0)
        return std::nullopt;
    const size_t colourData = ReadBigEndian(psd.data() + kPsdHeaderSize, 4);
    // Leaves space for the second length field. In a file of 100 bytes the colour data may take at
    // most 66: the field then starts at 96 and ends with the file.
    if (colourData > psd.size() - kPsdHeaderSize - 8)
        return std::nullopt;
    const size_t sectionStart = kPsdHeaderSize + 4 + colourData;
    const size_t sectionSize = ReadBigEndian(psd.data() + sectionStart, 4);
    if (sectionSize > psd.size() - sectionStart - 4)
        return std::nullopt;
    return std::pair(sectionStart, sectionSize);
}

} // namespace

std::optional<std::span<const uint8_t>> PsdResources(std::span<const uint8_t> psd)
{
    const auto section = PsdResourceSection(psd);
    return section ? std::optional(psd.subspan(section->first + 4, section->second)) : std::nullopt;
}

std::optional<std::vector<uint8_t>> PsdWithResources(std::span<const uint8_t> psd, std::span<const uint8_t> blocks)
{
    const auto section = PsdResourceSection(psd);
    if (!section)
        return std::nullopt;
    const std::vector<uint8_t> ordered = PhotoshopBlockFirst(blocks);
    const auto size = static_cast<uint32_t>(ordered.size());
    std::vector<uint8_t> out(psd.begin(), psd.begin() + static_cast<std::ptrdiff_t>(section->first));
    out.insert(out.end(), {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                           static_cast<uint8_t>(size)});
    out.insert(out.end(), ordered.begin(), ordered.end());
    // Continues after the old section, whose size comes from the file and may differ from the new
    // one.
    out.insert(out.end(), psd.begin() + static_cast<std::ptrdiff_t>(section->first + 4 + section->second), psd.end());
    return out;
}

void RemovePsdResource(std::vector<uint8_t>& psd, uint16_t resource)
{
    const std::optional<std::span<const uint8_t>> blocks = PsdResources(psd);
    const std::optional<std::vector<uint8_t>> kept = blocks ? PhotoshopResourcesWithout(*blocks, resource) : std::nullopt;
    if (!kept || kept->size() == blocks->size())
        return;
    // Removing the leading block may bring another program's to the front; PsdWithResources then
    // moves a Photoshop block ahead of it. The new file is complete before psd, which blocks still
    // views, is replaced.
    if (std::optional<std::vector<uint8_t>> rewritten = PsdWithResources(psd, *kept))
        psd = std::move(*rewritten);
}

void PutPhotoshopBlockFirst(std::vector<uint8_t>& psd)
{
    const std::optional<std::span<const uint8_t>> blocks = PsdResources(psd);
    // A file already in order is not rebuilt. Otherwise the blocks are passed on as they are,
    // since PsdWithResources does the reordering itself.
    if (!blocks || std::ranges::equal(PhotoshopBlockFirst(*blocks), *blocks))
        return;
    if (std::optional<std::vector<uint8_t>> rewritten = PsdWithResources(psd, *blocks))
        psd = std::move(*rewritten);
}

} // namespace TAVLib
