/*
 * Splits the start of a JPEG into its marker segments and tells what the metadata segments hold.
 * WalkJpegHead gives offsets into the caller's bytes, and PayloadOf and KindOf turn those offsets
 * back into data, so they need the same buffer the walk was given. JpegHeadWithoutXmp builds on
 * all three to cut one known XMP packet out of the head.
 */
#include "image/JpegSegments.h"

#include <algorithm>
#include <cstring>

namespace TAVLib {

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp13 = 0xED;

bool StartsWith(std::span<const uint8_t> payload, std::string_view header)
{
    return payload.size() >= header.size() && std::memcmp(payload.data(), header.data(), header.size()) == 0;
}

bool IsXmpSegment(std::span<const uint8_t> jpeg, const TavJpegSegment& segment)
{
    return KindOf(jpeg, segment) == TavJpegSegmentKind::Xmp;
}

} // namespace

TavJpegHead WalkJpegHead(std::span<const uint8_t> jpeg)
{
    TavJpegHead head;
    if (jpeg.size() < 4 || jpeg[0] != kMarker || jpeg[1] != kStartOfImage)
        return head;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == kMarker && jpeg[pos + 1] != kStartOfScan &&
           jpeg[pos + 1] != kEndOfImage) {
        // The length counts its own two bytes but not the marker. At pos 2 a length of 16 gives
        // end 20, with the payload at 6 to 19. A length below 2 makes end smaller than pos + 4 and
        // stops the walk, so PayloadOf can subtract 4 without wrapping round.
        const size_t end = pos + 2 + (static_cast<size_t>(jpeg[pos + 2]) << 8 | jpeg[pos + 3]);
        if (end > jpeg.size() || end < pos + 4)
            break;
        head.segments.push_back({jpeg[pos + 1], pos, end});
        pos = end;
    }
    head.end = pos;
    // Two bytes are enough here, while the loop needs four. Callers may thus read up to head.end +
    // 2 when this is true.
    head.reachedScan = pos + 2 <= jpeg.size() && jpeg[pos] == kMarker && jpeg[pos + 1] == kStartOfScan;
    return head;
}

std::span<const uint8_t> PayloadOf(std::span<const uint8_t> jpeg, const TavJpegSegment& segment)
{
    return jpeg.subspan(segment.start + 4, segment.end - segment.start - 4);
}

TavJpegSegmentKind KindOf(std::span<const uint8_t> jpeg, const TavJpegSegment& segment)
{
    const std::span<const uint8_t> payload = PayloadOf(jpeg, segment);
    if (segment.marker == kApp13)
        return StartsWith(payload, kJpegPhotoshopHeader) ? TavJpegSegmentKind::Photoshop : TavJpegSegmentKind::Other;
    if (segment.marker != kApp1)
        return TavJpegSegmentKind::Other;
    // APP1 is shared by EXIF and both forms of XMP, so only the header tells them apart. None of
    // the three headers is the start of another, so the order of the tests does not matter.
    return StartsWith(payload, kJpegExifHeader)          ? TavJpegSegmentKind::Exif
           : StartsWith(payload, kJpegXmpHeader)         ? TavJpegSegmentKind::Xmp
           : StartsWith(payload, kJpegExtendedXmpHeader) ? TavJpegSegmentKind::ExtendedXmp
                                                         : TavJpegSegmentKind::Other;
}

std::optional<std::vector<uint8_t>> JpegHeadWithoutXmp(std::span<const uint8_t> jpeg, std::string_view packet)
{
    const TavJpegHead head = WalkJpegHead(jpeg);
    if (!head.reachedScan)
        return std::nullopt;
    const auto isXmp = [&](const TavJpegSegment& segment) { return IsXmpSegment(jpeg, segment); };
    const auto xmp = std::find_if(head.segments.begin(), head.segments.end(), isXmp);
    if (xmp == head.segments.end() || std::find_if(std::next(xmp), head.segments.end(), isXmp) != head.segments.end())
        return std::nullopt;
    const std::span<const uint8_t> held = PayloadOf(jpeg, *xmp).subspan(kJpegXmpHeader.size());
    // Where char is signed, a byte such as 0xC3 would compare as 195 against -61, hence the cast.
    // Packets of different length are unequal too.
    if (!std::equal(held.begin(), held.end(), packet.begin(), packet.end(),
                    [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
        return std::nullopt;
    std::vector<uint8_t> rest(jpeg.begin(), jpeg.begin() + static_cast<long>(xmp->start));
    // The added 2 takes in the start-of-scan marker, which lies at head.end.
    rest.insert(rest.end(), jpeg.begin() + static_cast<long>(xmp->end), jpeg.begin() + static_cast<long>(head.end + 2));
    return rest;
}

} // namespace TAVLib
