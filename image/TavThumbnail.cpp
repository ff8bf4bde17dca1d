/*
 * Converts thumbnails between EXIF bytes and a decoded bitmap, and makes new ones from full
 * images. JPEG bytes are kept beside the bitmap they decode to, and GetData returns them until
 * CreateThumbnailFromBitmap replaces the picture; after that it encodes the bitmap.
 */
#include "image/TavThumbnail.h"

#include "image/ImagingKit.h"

#include <algorithm>

namespace TAVLib {

bool CTavThumbnailCompressed::SetData(const uint8_t* bytes, size_t size)
{
    if (!bytes || !DecodeJpeg({bytes, size}, m_bitmap))
        return false;
    // Stored only after decoding succeeds, so rejected input leaves the earlier bytes in place.
    m_storedBytes.assign(bytes, bytes + size);
    return true;
}

bool CTavThumbnailCompressed::GetData(std::vector<uint8_t>& buffer) const
{
    if (!m_storedBytes.empty()) {
        buffer = m_storedBytes;
        return true;
    }
    return EncodeJpeg(m_bitmap, ThumbnailJpegQuality, buffer);
}

bool CTavThumbnailUncompressed::SetData(const uint8_t* bytes, size_t size)
{
    return bytes && DecodeTiff({bytes, size}, m_bitmap);
}

bool CTavThumbnailUncompressed::GetData(std::vector<uint8_t>& buffer) const
{
    buffer.clear();
    return false;
}

bool CreateThumbnailFromBitmap(CTavThumbnail& thumbnail, const CTavBitmap& source, int32_t width, int32_t height)
{
    if (!ResampleBicubic(source, width, height, thumbnail.m_bitmap))
        return false;
    // Otherwise GetData would return the JPEG of the previous picture.
    thumbnail.m_storedBytes.clear();
    return true;
}

TavSize FitThumbnailSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    // Integer division gives the exact integer part of side / ratio, which a floating-point
    // ratio can miss by one.
    int64_t side = ThumbnailBoxSide;
    // 4000 x 3000 gives 160 x 120; 20000 x 50 gives height 0, raised to 1. The 64-bit side keeps
    // the product from overflowing.
    if (width > height)
        return {ThumbnailBoxSide, static_cast<int32_t>(std::max<int64_t>(1, side * height / width))};
    // Squares come here too, and small images grow: 80 x 80 gives 160 x 160.
    return {static_cast<int32_t>(std::max<int64_t>(1, side * width / height)), ThumbnailBoxSide};
}

CTavPtr<CTavThumbnail> CreateThumbnailForImage(const CTavBitmap& image)
{
    TavSize size = FitThumbnailSize(image.GetWidth(), image.GetHeight());
    CTavPtr<CTavThumbnail> thumbnail = MakeTav<CTavThumbnailCompressed>();
    if (!CreateThumbnailFromBitmap(*thumbnail, image, size.width, size.height))
        return nullptr;
    return thumbnail;
}

} // namespace TAVLib
