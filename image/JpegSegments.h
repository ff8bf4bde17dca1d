// The marker segments at the head of a JPEG, before its picture data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace TAVLib {

struct TavJpegSegment {
    uint8_t marker;
    // Of the segment's marker, and past its payload.
    size_t start;
    size_t end;
};

struct TavJpegHead {
    // In file order; the walk stops at the start of scan, the end of image or the first segment
    // whose length does not fit the file.
    std::vector<TavJpegSegment> segments;
    // Where the walk stopped.
    size_t end = 0;
    // Whether it stopped at the start-of-scan marker.
    bool reachedScan = false;
};

TavJpegHead WalkJpegHead(std::span<const uint8_t> jpeg);

std::span<const uint8_t> PayloadOf(std::span<const uint8_t> jpeg, const TavJpegSegment& segment);

// What a segment holds, told by its marker and the header its payload starts with.
enum class TavJpegSegmentKind { Other, Exif, Xmp, ExtendedXmp, Photoshop };
inline constexpr std::string_view kJpegExifHeader{"Exif\0\0", 6};
inline constexpr std::string_view kJpegXmpHeader{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view kJpegExtendedXmpHeader{"http://ns.adobe.com/xmp/extension/\0", 35};
inline constexpr std::string_view kJpegPhotoshopHeader{"Photoshop 3.0\0", 14};
TavJpegSegmentKind KindOf(std::span<const uint8_t> jpeg, const TavJpegSegment& segment);

// The head of a JPEG up to and including its start-of-scan marker, which is all the engine reads
// metadata from, without its XMP segment: when the JPEG has exactly one and it holds the packet
// given. Nothing otherwise.
std::optional<std::vector<uint8_t>> JpegHeadWithoutXmp(std::span<const uint8_t> jpeg, std::string_view packet);

} // namespace TAVLib
