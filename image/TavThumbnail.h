// The small preview picture carried in EXIF data, held as a decoded bitmap.
#pragma once

#include "core/TavObject.h"
#include "image/TavBitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TAVLib {

// Thumbnails made here fit into a square of this side.
inline constexpr int32_t ThumbnailBoxSide = 160;
inline constexpr int ThumbnailJpegQuality = 50;

class CTavThumbnail : public CTavRefCounted {
    TAV_DECLARE_CLASS(CTavThumbnail, CTavRefCounted)
public:
    // Decodes the EXIF form into the bitmap; on failure the bitmap stays as it was.
    virtual bool SetData(const uint8_t* bytes, size_t size) = 0;
    // The EXIF form of the bitmap; false when this kind delivers none.
    virtual bool GetData(std::vector<uint8_t>& buffer) const = 0;

    const CTavBitmap& GetBitmap() const { return m_bitmap; }
    int32_t GetWidth() const { return m_bitmap.GetWidth(); }
    int32_t GetHeight() const { return m_bitmap.GetHeight(); }

protected:
    CTavBitmap m_bitmap;
    // The EXIF form the bitmap was decoded from; emptied when the bitmap is made anew.
    std::vector<uint8_t> m_storedBytes;

    friend bool CreateThumbnailFromBitmap(CTavThumbnail& thumbnail, const CTavBitmap& source, int32_t width,
                                          int32_t height);
};

// EXIF form: JPEG.
class CTavThumbnailCompressed : public CTavThumbnail {
    TAV_DECLARE_CLASS(CTavThumbnailCompressed, CTavThumbnail)
public:
    bool SetData(const uint8_t* bytes, size_t size) override;
    // The bytes it was read from, so that saving does not degrade it; a thumbnail made from a
    // bitmap is encoded at ThumbnailJpegQuality.
    bool GetData(std::vector<uint8_t>& buffer) const override;
};

// EXIF form: an uncompressed TIFF strip image, which is never written back.
class CTavThumbnailUncompressed : public CTavThumbnail {
    TAV_DECLARE_CLASS(CTavThumbnailUncompressed, CTavThumbnail)
public:
    bool SetData(const uint8_t* bytes, size_t size) override;
    // Always false with an empty buffer: the image keeps its EXIF thumbnail as it is.
    bool GetData(std::vector<uint8_t>& buffer) const override;
};

// Resamples the source bicubically into the thumbnail's bitmap; on failure the thumbnail stays
// as it was.
bool CreateThumbnailFromBitmap(CTavThumbnail& thumbnail, const CTavBitmap& source, int32_t width, int32_t height);

struct TavSize {
    int32_t width;
    int32_t height;
};

// Scales to fit ThumbnailBoxSide squared, keeping the aspect ratio, never below one pixel;
// {0, 0} for an empty size.
TavSize FitThumbnailSize(int32_t width, int32_t height);

// A JPEG thumbnail of the fitted size for a decoded full image; empty when that fails.
CTavPtr<CTavThumbnail> CreateThumbnailForImage(const CTavBitmap& image);

} // namespace TAVLib
