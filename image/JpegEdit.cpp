/*
 * Rewrites the EXIF, XMP and IPTC segments at the head of a JPEG. The head is walked once, the
 * changes are gathered in a plan that refers to segments by their index in that walk, and the
 * output is put together at the end, so the indexes stay valid throughout. For each kind an unset
 * change leaves it alone, an empty one removes it, and other content replaces the first segment or
 * adds one. The order of the kinds matters, because EXIF and then XMP move the place where later
 * ones are added.
 */
#include "image/JpegEdit.h"

#include "image/ChunkPlan.h"
#include "image/JpegSegments.h"
#include "image/PhotoshopResources.h"

#include <algorithm>
#include <utility>

namespace TAVLib {

namespace {

// The 16-bit length field counts its own two bytes, which leaves 65535 - 2 for header and body
// together.
constexpr size_t kLargestPayload = 65533;
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp13 = 0xED;

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> Segment(uint8_t marker, std::string_view header, std::span<const uint8_t> body)
{
    const size_t payload = header.size() + body.size();
    if (payload > kLargestPayload)
        return std::nullopt;
    // A payload of 300 bytes is written with the length 302, as 0x01 0x2E.
    Bytes bytes = {kMarker, marker, static_cast<uint8_t>((payload + 2) >> 8), static_cast<uint8_t>(payload + 2)};
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The head with the plan's changes, and the rest of the JPEG after it.
Bytes Assemble(std::span<const uint8_t> jpeg, const TavJpegHead& head, const TavChunkPlan& plan)
{
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    plan.AppendTo(out, jpeg, head.segments);
    // Copied from where the walk stopped, so the scan marker and the picture data follow
    // unchanged.
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(head.end), jpeg.end());
    return out;
}

std::optional<size_t> FirstOf(std::span<const uint8_t> jpeg, const TavJpegHead& head, TavJpegSegmentKind kind)
{
    for (size_t i = 0; i < head.segments.size(); ++i) {
        if (KindOf(jpeg, head.segments[i]) == kind)
            return i;
    }
    return std::nullopt;
}

} // namespace

std::span<const uint8_t> JpegExifBlock(std::span<const uint8_t> jpeg)
{
    const TavJpegHead head = WalkJpegHead(jpeg);
    const std::optional<size_t> exif = FirstOf(jpeg, head, TavJpegSegmentKind::Exif);
    // KindOf has matched the header at the payload's start, so cutting it off stays in range.
    return exif ? PayloadOf(jpeg, head.segments[*exif]).subspan(kJpegExifHeader.size()) : std::span<const uint8_t>();
}

std::optional<std::vector<uint8_t>> WithJpegMetadata(std::span<const uint8_t> jpeg, const TavMetadataChanges& changes)
{
    const TavJpegHead head = WalkJpegHead(jpeg);
    if (!head.reachedScan)
        return std::nullopt;
    TavChunkPlan plan(head.segments.size());
    // A JFIF header must stay first; new metadata follows it, XMP and IPTC after the EXIF segment.
    std::optional<size_t> place;
    if (!head.segments.empty() && head.segments[0].marker == kApp0)
        place = 0;
    const std::optional<size_t> exif = FirstOf(jpeg, head, TavJpegSegmentKind::Exif);
    if (changes.exif) {
        std::optional<Bytes> segment;
        // An empty value leaves segment unset, which means removal below; content too long for one
        // segment fails the whole call.
        if (!changes.exif->empty() && !(segment = Segment(kApp1, kJpegExifHeader, *changes.exif)))
            return std::nullopt;
        if (exif)
            plan.Replace(*exif, segment ? std::move(*segment) : Bytes());
        else if (segment)
            plan.Add(place, std::move(*segment));
    }
    // The index counts segments of the original head, so it is kept as the place even when this
    // segment was just replaced by nothing.
    if (exif)
        place = exif;

    const std::optional<size_t> xmp = FirstOf(jpeg, head, TavJpegSegmentKind::Xmp);
    if (changes.xmp) {
        const std::span<const uint8_t> packet(reinterpret_cast<const uint8_t*>(changes.xmp->data()), changes.xmp->size());
        std::optional<Bytes> segment;
        if (!packet.empty() && !(segment = Segment(kApp1, kJpegXmpHeader, packet)))
            return std::nullopt;
        if (xmp)
            plan.Replace(*xmp, segment ? std::move(*segment) : Bytes());
        else if (segment)
            plan.Add(place, std::move(*segment));
        // Without its main packet, the rest of an extended one means nothing.
        for (size_t i = 0; i < head.segments.size() && packet.empty(); ++i) {
            if (KindOf(jpeg, head.segments[i]) == TavJpegSegmentKind::ExtendedXmp)
                plan.Drop(i);
        }
    }
    if (xmp)
        place = xmp;

    if (changes.iptc) {
        // True until the segment that receives the new IPTC has been met; if still true after the
        // loop, the JPEG has no Photoshop segment.
        bool first = true;
        for (size_t i = 0; i < head.segments.size(); ++i) {
            if (KindOf(jpeg, head.segments[i]) != TavJpegSegmentKind::Photoshop)
                continue;
            const std::span<const uint8_t> blocks = PayloadOf(jpeg, head.segments[i]).subspan(kJpegPhotoshopHeader.size());
            // Further Photoshop segments keep their IPTC unless all of it goes, but not a digest of
            // it: readers compare any digest with the first IPTC. One that does not parse stays.
            const bool keepsIptc = !first && !changes.iptc->empty();
            // When there is new IPTC, the first segment takes it and later ones lose just their
            // digest. When the value is empty, each segment is rewritten with empty IPTC.
            const std::optional<Bytes> resources =
                keepsIptc ? PhotoshopResourcesWithout(blocks, kIptcDigestResource)
                          : PhotoshopResourcesWithIptc(blocks, first ? *changes.iptc : Bytes());
            if (!resources && keepsIptc)
                continue;
            if (!resources)
                return std::nullopt;
            // A segment left without resources goes altogether instead of staying as a bare
            // header.
            if (resources->empty()) {
                plan.Drop(i);
            } else if (!std::equal(resources->begin(), resources->end(), blocks.begin(), blocks.end())) {
                // Reached only when the resources differ, so an unchanged segment keeps its
                // original bytes.
                std::optional<Bytes> segment = Segment(kApp13, kJpegPhotoshopHeader, *resources);
                if (!segment)
                    return std::nullopt;
                plan.Replace(i, std::move(*segment));
            }
            first = false;
        }
        if (first && !changes.iptc->empty()) {
            const std::optional<Bytes> resources = PhotoshopResourcesWithIptc({}, *changes.iptc);
            std::optional<Bytes> segment = Segment(kApp13, kJpegPhotoshopHeader, *resources);
            if (!segment)
                return std::nullopt;
            plan.Add(place, std::move(*segment));
        }
    }
    return Assemble(jpeg, head, plan);
}

} // namespace TAVLib
