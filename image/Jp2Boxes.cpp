/*
 * Finds and rewrites the EXIF, IPTC and XMP that a JPEG 2000 file holds in top-level uuid boxes.
 * Reading and writing both start from TopLevelBoxes and stop when it gives nothing. For a write,
 * PlanKind runs once for each kind that has a change and records drops, replacements and additions
 * in one shared TavChunkPlan. The plan works with indices into the box list of the unchanged
 * input, so that list must stay as parsed until AppendTo builds the output.
 */
#include "image/Jp2Boxes.h"

#include "core/TavTextUtil.h"
#include "image/ChunkPlan.h"
#include "image/IsoBmff.h"
#include "image/JpegSegments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace TAVLib {

namespace {

using Uuid = std::array<uint8_t, 16>;

constexpr Uuid kExifUuid = {'J', 'p', 'g', 'T', 'i', 'f', 'f', 'E', 'x', 'i', 'f', '-', '>', 'J', 'P', '2'};
constexpr Uuid kIptcUuid = {0x33, 0xc7, 0xa4, 0xd2, 0xb8, 0x1d, 0x47, 0x23, 0xa0, 0xba, 0xf1, 0xa3, 0xe0, 0x97, 0xad, 0x38};
constexpr Uuid kXmpUuid = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8, 0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};

bool IsUuidBox(std::span<const uint8_t> file, const TavBox& box, const Uuid& uuid)
{
    // The UUID is the 16 bytes right before box.payload: with a payload at offset 100 it lies at
    // 84 to 99. The type is tested first because only a uuid box is known to have those bytes
    // there.
    return box.type == BoxType("uuid") &&
           std::equal(uuid.begin(), uuid.end(), file.begin() + static_cast<std::ptrdiff_t>(box.payload - uuid.size()));
}

std::optional<std::vector<TavBox>> TopLevelBoxes(std::span<const uint8_t> jp2)
{
    std::optional<std::vector<TavBox>> boxes = TopBoxes(jp2);
    // Besides turning away other formats, this gives callers a list with at least one box, which
    // PlanKind relies on when it falls back to index 0.
    if (!boxes || boxes->empty() || boxes->front().type != BoxType("jP  "))
        return std::nullopt;
    return boxes;
}

bool HasExifHeader(std::span<const uint8_t> payload)
{
    return payload.size() >= kJpegExifHeader.size() && std::equal(kJpegExifHeader.begin(), kJpegExifHeader.end(), payload.begin());
}

std::vector<uint8_t> UuidBox(const Uuid& uuid, std::span<const uint8_t> head, std::span<const uint8_t> value)
{
    std::vector<uint8_t> payload(uuid.begin(), uuid.end());
    payload.insert(payload.end(), head.begin(), head.end());
    payload.insert(payload.end(), value.begin(), value.end());
    return MakeBox(BoxType("uuid"), payload);
}

// A box whose size field says it reaches to the end of the file, which no box may follow.
bool ReachesToEnd(std::span<const uint8_t> jp2, const TavBox& box)
{
    return std::all_of(jp2.begin() + static_cast<std::ptrdiff_t>(box.start),
                       jp2.begin() + static_cast<std::ptrdiff_t>(box.start + 4), [](uint8_t b) { return b == 0; });
}

// Puts one kind's value in the plan: in its first box, its further boxes dropped. False when a new
// box has no place.
bool PlanKind(TavChunkPlan& plan, std::span<const uint8_t> jp2, const std::vector<TavBox>& boxes, const Uuid& uuid,
              std::span<const uint8_t> value, bool keepsExifHeader)
{
    std::optional<size_t> first;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!IsUuidBox(jp2, boxes[i], uuid))
            continue;
        // An empty value never sets first, so each box of the kind is dropped. With a value, the
        // first match is replaced below and only later matches come here.
        if (first || value.empty()) {
            plan.Drop(i);
            continue;
        }
        first = i;
        const bool header = keepsExifHeader && HasExifHeader(PayloadOf(jp2, boxes[i]));
        plan.Replace(i, UuidBox(uuid, header ? AsBytes(kJpegExifHeader) : std::span<const uint8_t>(), value));
    }
    if (!first && !value.empty()) {
        const auto header = std::find_if(boxes.begin(), boxes.end(), [](const TavBox& b) { return b.type == BoxType("jp2h"); });
        // Without a jp2h box the new one follows index 0, the signature box that TopLevelBoxes has
        // checked.
        const size_t after = header == boxes.end() ? 0 : static_cast<size_t>(header - boxes.begin());
        if (ReachesToEnd(jp2, boxes[after]))
            return false;
        // The head is empty, so a new EXIF box starts directly with the TIFF structure; only a
        // replaced box can carry the "Exif" header on.
        plan.Add(after, UuidBox(uuid, {}, value));
    }
    return true;
}

} // namespace

std::span<const uint8_t> Jp2ExifBlock(std::span<const uint8_t> jp2)
{
    const std::optional<std::vector<TavBox>> boxes = TopLevelBoxes(jp2);
    if (!boxes)
        return {};
    for (const TavBox& box : *boxes) {
        if (IsUuidBox(jp2, box, kExifUuid)) {
            const std::span<const uint8_t> payload = PayloadOf(jp2, box);
            // The result is a view into jp2, not a copy, so it lasts only as long as the caller's
            // buffer.
            return HasExifHeader(payload) ? payload.subspan(kJpegExifHeader.size()) : payload;
        }
    }
    return {};
}

std::optional<std::vector<uint8_t>> Jp2WithMetadata(std::span<const uint8_t> jp2, const TavMetadataChanges& changes)
{
    const std::optional<std::vector<TavBox>> boxes = TopLevelBoxes(jp2);
    if (!boxes)
        return std::nullopt;
    TavChunkPlan plan(boxes->size());
    // A kind that cannot be placed ends the call before any output is built, so the caller never
    // gets a file with only some of the changes.
    if ((changes.exif && !PlanKind(plan, jp2, *boxes, kExifUuid, *changes.exif, true)) ||
        (changes.iptc && !PlanKind(plan, jp2, *boxes, kIptcUuid, *changes.iptc, false)) ||
        (changes.xmp && !PlanKind(plan, jp2, *boxes, kXmpUuid, AsBytes(*changes.xmp), false)))
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(jp2.size());
    plan.AppendTo(out, jp2, *boxes);
    return out;
}

} // namespace TAVLib
