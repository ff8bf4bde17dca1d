// A decoded picture: 8-bit RGB pixels, rows top to bottom without padding.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace TAVLib {

class CTavBitmap {
public:
    static constexpr int32_t BytesPerPixel = 3;

    CTavBitmap() = default;
    // A black bitmap; a non-positive side gives an empty one.
    CTavBitmap(int32_t width, int32_t height);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool IsEmpty() const { return m_pixels.empty(); }

    uint8_t* GetRow(int32_t y) { return m_pixels.data() + RowOffset(y); }
    const uint8_t* GetRow(int32_t y) const { return m_pixels.data() + RowOffset(y); }
    std::span<uint8_t> GetPixels() { return m_pixels; }
    std::span<const uint8_t> GetPixels() const { return m_pixels; }

private:
    size_t RowOffset(int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(m_width) * BytesPerPixel; }

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_pixels;
};

} // namespace TAVLib
