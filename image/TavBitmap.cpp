/*
 * Allocates a bitmap's pixels, multiplying in size_t so large sides do not overflow int32_t.
 */
#include "image/TavBitmap.h"

namespace TAVLib {

CTavBitmap::CTavBitmap(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerPixel);
}

} // namespace TAVLib
