/*
 * Recognises an image by its leading bytes and passes the whole block to the matching decoder; it
 * also holds the pixel limit that decoding and resampling test before they allocate. The signature
 * table is scanned in order and the first match wins. TIFF takes four entries, one for each
 * pairing of byte order with the version numbers 42 and 43.
 */
#include "image/ImagingKit.h"

#include <algorithm>
#include <array>

namespace TAVLib {

namespace {

struct FormatSignature {
    TavImageFormat format;
    std::span<const uint8_t> magic;
};

constexpr std::array<uint8_t, 3> JpegMagic{0xFF, 0xD8, 0xFF};
constexpr std::array<uint8_t, 8> PngMagic{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<uint8_t, 4> TiffIntelMagic{'I', 'I', 42, 0};
constexpr std::array<uint8_t, 4> TiffMotorolaMagic{'M', 'M', 0, 42};
constexpr std::array<uint8_t, 4> BigTiffIntelMagic{'I', 'I', 43, 0};
constexpr std::array<uint8_t, 4> BigTiffMotorolaMagic{'M', 'M', 0, 43};

constexpr std::array<FormatSignature, 6> Signatures{{
    {TavImageFormat::Jpeg, JpegMagic},
    {TavImageFormat::Png, PngMagic},
    {TavImageFormat::Tiff, TiffIntelMagic},
    {TavImageFormat::Tiff, TiffMotorolaMagic},
    {TavImageFormat::Tiff, BigTiffIntelMagic},
    {TavImageFormat::Tiff, BigTiffMotorolaMagic},
}};

bool StartsWith(std::span<const uint8_t> data, std::span<const uint8_t> magic)
{
    // The size test must come first: this form of std::equal takes no end for data and would read
    // past a shorter block.
    return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
}

} // namespace

bool IsAcceptableBitmapSize(int64_t width, int64_t height)
{
    // Dividing avoids the overflow that width * height could cause, and the earlier tests rule out
    // a zero divisor. For a width of 30000 the quotient is 3333, so a height of 3333 passes and
    // 3334 fails.
    return width > 0 && height > 0 && width <= MaxBitmapPixels && height <= MaxBitmapPixels / width;
}

TavImageFormat DetectImageFormat(std::span<const uint8_t> data)
{
    for (const FormatSignature& signature : Signatures) {
        if (StartsWith(data, signature.magic))
            return signature.format;
    }
    return TavImageFormat::Unknown;
}

bool DecodeDetected(std::span<const uint8_t> data, CTavBitmap& out)
{
    switch (DetectImageFormat(data)) {
    case TavImageFormat::Jpeg:
        return DecodeJpeg(data, out);
    case TavImageFormat::Tiff:
        return DecodeTiff(data, out);
    case TavImageFormat::Png:
        return DecodePng(data, out);
    case TavImageFormat::Unknown:
        break;
    }
    return false;
}

} // namespace TAVLib
