// PNG through libpng, read from a memory block. libpng reports errors by longjmp to the setjmp
// of the stage that called into it; as with JPEG, stage functions hold only trivially
// destructible locals, and everything that owns memory lives in the caller.
#include "image/ImagingKit.h"

#include <cstring>

#include <png.h>

namespace TAVLib {

namespace {

constexpr int RgbaBytes = 4;

struct MemoryReader {
    std::span<const uint8_t> data;
    size_t position;
};

void ReadPngBytes(png_structp png, png_bytep buffer, size_t size)
{
    auto& reader = *static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (size > reader.data.size() - reader.position)
        png_error(png, "truncated");
    std::memcpy(buffer, reader.data.data() + reader.position, size);
    reader.position += size;
}

[[noreturn]] void JumpOnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void DiscardPngWarning(png_structp, png_const_charp) {}

struct PngDecoder {
    explicit PngDecoder(std::span<const uint8_t> data) : reader{data, 0}
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnPngError, DiscardPngWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngDecoder() { png_destroy_read_struct(&png, &info, nullptr); }
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryReader reader;
};

// Asks libpng for 8-bit RGBA whatever the stored layout: palettes, grey, low and high bit
// depths, transparency chunks and interlacing are all turned into that.
bool ReadPngHeader(PngDecoder& decoder)
{
    if (setjmp(png_jmpbuf(decoder.png)))
        return false;
    png_set_read_fn(decoder.png, &decoder.reader, ReadPngBytes);
    png_read_info(decoder.png, decoder.info);
    png_set_expand(decoder.png);
    png_set_scale_16(decoder.png);
    png_set_gray_to_rgb(decoder.png);
    png_set_add_alpha(decoder.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(decoder.png);
    png_read_update_info(decoder.png, decoder.info);
    return png_get_channels(decoder.png, decoder.info) == RgbaBytes
        && png_get_bit_depth(decoder.png, decoder.info) == 8;
}

bool ReadPngRows(PngDecoder& decoder, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(decoder.png)))
        return false;
    png_read_image(decoder.png, rows);
    png_read_end(decoder.png, nullptr);
    return true;
}

uint8_t OverWhite(uint32_t colour, uint32_t alpha)
{
    return static_cast<uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

void CopyRgba(const std::vector<uint8_t>& rgba, CTavBitmap& bitmap)
{
    std::span<uint8_t> pixels = bitmap.GetPixels();
    for (size_t source = 0, target = 0; target < pixels.size(); source += RgbaBytes, target += 3) {
        uint8_t alpha = rgba[source + 3];
        for (size_t channel = 0; channel < 3; ++channel)
            pixels[target + channel] = OverWhite(rgba[source + channel], alpha);
    }
}

} // namespace

bool DecodePng(std::span<const uint8_t> data, CTavBitmap& out)
{
    PngDecoder decoder(data);
    if (!decoder.info || !ReadPngHeader(decoder))
        return false;
    png_uint_32 width = png_get_image_width(decoder.png, decoder.info);
    png_uint_32 height = png_get_image_height(decoder.png, decoder.info);
    if (!IsAcceptableBitmapSize(width, height))
        return false;

    size_t stride = static_cast<size_t>(width) * RgbaBytes;
    std::vector<uint8_t> rgba(stride * height);
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y)
        rows[y] = rgba.data() + y * stride;
    if (!ReadPngRows(decoder, rows.data()))
        return false;

    CTavBitmap bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    CopyRgba(rgba, bitmap);
    out = std::move(bitmap);
    return true;
}

} // namespace TAVLib
