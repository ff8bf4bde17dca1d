/*
 * Finds a file's IPTC block and the digest stored with it, hashes the block with MD5 and tells
 * whether the two agree. The file's first bytes choose the path: JPEG segments are joined into one
 * run of Photoshop resources, a Photoshop file hands over its resources directly, and the rest is
 * tried as TIFF, where the IPTC has a tag of its own. The paths meet in Compare.
 */
#include "image/IptcDigest.h"

#include "core/TavMd5.h"
#include "core/TavTextUtil.h"
#include "image/JpegSegments.h"
#include "image/PhotoshopResources.h"
#include "image/TiffStructure.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace TAVLib {

namespace {

constexpr uint8_t kJpegStart[] = {0xFF, 0xD8};
constexpr std::string_view kPsdSignature = "8BPS";

TavIptcDigest Compare(std::span<const uint8_t> iptc, std::optional<std::span<const uint8_t>> digest)
{
    // Without both halves there is nothing to judge, which is None and not Stale.
    if (iptc.empty() || !digest)
        return TavIptcDigest::None;
    const std::array<uint8_t, 16> current = Md5(iptc);
    // The lengths are compared too, so a stored digest that is not 16 bytes long gives Stale.
    return std::ranges::equal(current, *digest) ? TavIptcDigest::Current : TavIptcDigest::Stale;
}

TavIptcDigest InResources(std::span<const uint8_t> blocks)
{
    const std::optional<std::span<const uint8_t>> iptc = PhotoshopResourceData(blocks, kIptcResource);
    return iptc ? Compare(*iptc, PhotoshopResourceData(blocks, kIptcDigestResource)) : TavIptcDigest::None;
}

// The Photoshop segments in a row: a block too long for one segment goes on in the next.
TavIptcDigest InJpeg(std::span<const uint8_t> jpeg)
{
    std::vector<uint8_t> blocks;
    for (const TavJpegSegment& segment : WalkJpegHead(jpeg).segments) {
        if (KindOf(jpeg, segment) != TavJpegSegmentKind::Photoshop)
            continue;
        const std::span<const uint8_t> payload = PayloadOf(jpeg, segment).subspan(kJpegPhotoshopHeader.size());
        blocks.insert(blocks.end(), payload.begin(), payload.end());
    }
    return InResources(blocks);
}

std::span<const uint8_t> ValueOf(std::span<const uint8_t> file, const TavTiffEntry* entry)
{
    // The sum of valueAt and valueSize is never formed, so it cannot wrap. A missing entry or one
    // reaching past the end gives an empty span, which Compare takes as no IPTC.
    if (!entry || entry->valueAt > file.size() || entry->valueSize > file.size() - entry->valueAt)
        return {};
    return file.subspan(entry->valueAt, entry->valueSize);
}

TavIptcDigest InTiff(std::span<const uint8_t> file)
{
    const std::optional<CTavTiffStructure> tiff = CTavTiffStructure::Read(file);
    if (!tiff || tiff->Directories().empty())
        return TavIptcDigest::None;
    const TavTiffDirectory& main = tiff->Directories().front();
    const std::span<const uint8_t> resources = ValueOf(file, main.Find(kPhotoshopResourcesTag));
    // The IPTC comes from its own tag here; the resources are searched for the digest alone.
    return Compare(ValueOf(file, main.Find(kIptcTag)), PhotoshopResourceData(resources, kIptcDigestResource));
}

bool StartsWith(std::span<const uint8_t> file, std::span<const uint8_t> start)
{
    return file.size() >= start.size() && std::equal(start.begin(), start.end(), file.begin());
}

} // namespace

TavIptcDigest IptcDigestOf(std::span<const uint8_t> file)
{
    if (StartsWith(file, kJpegStart))
        return InJpeg(file);
    if (StartsWith(file, AsBytes(kPsdSignature))) {
        const std::optional<std::span<const uint8_t>> resources = PsdResources(file);
        return resources ? InResources(*resources) : TavIptcDigest::None;
    }
    return InTiff(file);
}

} // namespace TAVLib
