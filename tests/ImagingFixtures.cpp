/*
 * Builds small RGB bitmaps with known pixels and encodes them as PNG or TIFF bytes. An encoder
 * first turns the bitmap into rows of stored samples, then hands those rows and a matching format
 * description to libpng or libtiff. PNG output is collected straight into a vector, while TIFF
 * output goes through a temporary file that is closed, read back and deleted. The row builder and
 * the format must describe the same layout, because the libraries take row lengths from the header
 * and not from the vectors.
 */
#include "ImagingFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <png.h>
#include <tiffio.h>
#include <unistd.h>

namespace TAVLib::Testing {

namespace {

// Nothing checks the coordinates, so callers must stay within the bitmap's width and height.
void SetPixel(CTavBitmap& bitmap, int32_t x, int32_t y, Rgb colour)
{
    uint8_t* pixel = bitmap.GetRow(y) + static_cast<size_t>(x) * 3;
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
}

// Bytes per stored pixel of each layout, from the bitmap's RGB.
std::vector<uint8_t> StoredRow(const CTavBitmap& bitmap, int32_t y, int channels, int bytesPerSample)
{
    // With one channel only the red byte is kept. With three channels and two bytes per sample,
    // the colour (220, 30, 30) becomes 220, 220, 30, 30, 30, 30.
    std::vector<uint8_t> row;
    for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
        const uint8_t* pixel = bitmap.GetRow(y) + static_cast<size_t>(x) * 3;
        for (int channel = 0; channel < channels; ++channel) {
            // 16-bit samples repeat the byte, which is v * 257; big- and little-endian alike.
            row.insert(row.end(), bytesPerSample, pixel[channel]);
        }
    }
    return row;
}

// libpng calls this repeatedly with pieces of the stream, so the data is appended. The I/O pointer
// is the vector whose address WritePng registered.
void AppendPngBytes(png_structp png, png_bytep data, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Appended bytes need no flushing, but passing null instead would make libpng use its default
// flush, which treats the I/O pointer as a FILE.
void FlushNothing(png_structp) {}

struct PngFormat {
    int colourType;
    int bitDepth;
    int interlace;
};

// Must agree with PngRows on channels and sample size for the same layout. Palette uses 2 bits
// because four colours need only the indexes 0 to 3.
PngFormat FormatOf(PngLayout layout)
{
    switch (layout) {
    case PngLayout::Rgb16:
        return {PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE};
    case PngLayout::Grey8:
        return {PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE};
    case PngLayout::Palette:
        return {PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_NONE};
    case PngLayout::RgbaOpaque:
        return {PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE};
    case PngLayout::Interlaced:
        return {PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7};
    case PngLayout::Rgb8:
        break;
    }
    return {PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE};
}

// Palette layout: indexes into the four quadrant colours (nearest).
std::vector<uint8_t> PaletteRow(const CTavBitmap& bitmap, int32_t y)
{
    std::vector<uint8_t> row;
    for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
        Rgb pixel = PixelAt(bitmap, x, y);
        // On a tie min_element keeps the first candidate, so the lower palette index wins.
        auto nearest = std::min_element(std::begin(QuadrantColours), std::end(QuadrantColours),
                                        [&](Rgb a, Rgb b) { return ColourDistance(a, pixel) < ColourDistance(b, pixel); });
        // Stores one index per byte; WritePng has libpng pack them to 2 bits.
        row.push_back(static_cast<uint8_t>(nearest - std::begin(QuadrantColours)));
    }
    return row;
}

// Rgb8 and Interlaced share the default case, since libpng is given complete rows in both and does
// the interlacing itself.
std::vector<std::vector<uint8_t>> PngRows(const CTavBitmap& bitmap, PngLayout layout)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        switch (layout) {
        case PngLayout::Palette:
            rows.push_back(PaletteRow(bitmap, y));
            break;
        case PngLayout::Grey8:
            rows.push_back(StoredRow(bitmap, y, 1, 1));
            break;
        case PngLayout::Rgb16:
            rows.push_back(StoredRow(bitmap, y, 3, 2));
            break;
        case PngLayout::RgbaOpaque: {
            std::vector<uint8_t> row;
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
                Rgb pixel = PixelAt(bitmap, x, y);
                row.insert(row.end(), {pixel.r, pixel.g, pixel.b, 255});
            }
            rows.push_back(row);
            break;
        }
        default:
            rows.push_back(StoredRow(bitmap, y, 3, 1));
        }
    }
    return rows;
}

// Test fixtures are valid by construction: libpng's default error handling (abort) is enough.
std::vector<uint8_t> WritePng(int32_t width, int32_t height, PngFormat format, std::vector<std::vector<uint8_t>>& rows)
{
    // libpng holds the address of this vector while it writes, so it must outlive the
    // png_write_end call.
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), format.bitDepth,
                 format.colourType, format.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // pixel data. Its order is that of QuadrantColours, which PaletteRow indexes.
    if (format.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4];
        for (int i = 0; i < 4; ++i)
            palette[i] = {QuadrantColours[i].r, QuadrantColours[i].g, QuadrantColours[i].b};
        png_set_PLTE(png, info, palette, 4);
    }
    png_write_info(png, info);
    // Packs the one-byte indexes into the stored depth. At 2 bits a row of 19 pixels takes 5
    // bytes, the last one partly filled.
    if (format.bitDepth < 8)
        png_set_packing(png);
    // For Adam7 this makes libpng pick the pixels of its seven passes out of the full rows;
    // without interlacing there is a single pass.
    png_set_interlace_handling(png);
    std::vector<png_bytep> pointers;
    for (std::vector<uint8_t>& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The process id keeps test processes running side by side apart. Within one process the path is
// the same on each call, so a fixture must be read and removed before the next one is begun.
std::filesystem::path FixturePath()
{
    return std::filesystem::temp_directory_path() / ("tagrove-fixture-" + std::to_string(getpid()) + ".tif");
}

// Call this only after TIFFClose, or the file may still be incomplete.
std::vector<uint8_t> ReadAndRemove(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The stream is still open here, which POSIX permits when a file is unlinked.
    std::filesystem::remove(path);
    return bytes;
}

struct TiffFormat {
    uint16_t samples;
    uint16_t bits;
    uint16_t photometric;
};

// Needed once per directory, since a new directory doesn't inherit these tags. The contiguous
// layout keeps a pixel's samples together, so a row from StoredRow can serve as a scanline as it
// is.
void SetTiffHeader(TIFF* tiff, uint32_t width, uint32_t height, TiffFormat format)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, format.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, format.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, format.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
}

// The tags must be set before the first scanline, when libtiff fixes the strip layout. A picture
// of 20 rows gives six strips of three rows and a last one of two.
void WriteStrips(TIFF* tiff, const std::vector<std::vector<uint8_t>>& rows)
{
    // Several rows per strip, and a short last strip, as EXIF thumbnails have.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 3);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    for (size_t y = 0; y < rows.size(); ++y)
        TIFFWriteScanline(tiff, const_cast<uint8_t*>(rows[y].data()), static_cast<uint32_t>(y), 0);
}

void WriteTiles(TIFF* tiff, const std::vector<std::vector<uint8_t>>& rows, uint32_t width, size_t pixelBytes)
{
    // TIFF requires tile sides to be multiples of 16. A 37 x 21 picture takes three tiles across
    // and two down.
    constexpr uint32_t Side = 16;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, Side);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, Side);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    std::vector<uint8_t> tile(static_cast<size_t>(Side) * Side * pixelBytes);
    for (uint32_t top = 0; top < rows.size(); top += Side) {
        for (uint32_t left = 0; left < width; left += Side) {
            // Edge tiles are written at full size, so clearing the buffer keeps pixels of the
            // previous tile out of the padding.
            std::fill(tile.begin(), tile.end(), 0);
            for (uint32_t y = top; y < std::min<size_t>(top + Side, rows.size()); ++y) {
                // In a picture 37 pixels wide, the tile at left 32 gets 5 pixels, or 15 bytes at
                // three bytes each. The target offset still advances by a full tile row.
                size_t count = std::min(Side, width - left) * pixelBytes;
                std::copy_n(rows[y].begin() + left * pixelBytes, count, tile.begin() + (y - top) * Side * pixelBytes);
            }
            TIFFWriteTile(tiff, tile.data(), left, top, 0, 0);
        }
    }
}

} // namespace

// The two comparisons form the index: bottom adds 2, right adds 1. With an odd size the extra row
// or column goes to the lower or right half, so 19 columns split into 9 and 10.
CTavBitmap MakeQuadrantBitmap(int32_t width, int32_t height)
{
    CTavBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            SetPixel(bitmap, x, y, QuadrantColours[(y >= height / 2) * 2 + (x >= width / 2)]);
    }
    return bitmap;
}

CTavBitmap MakeUniformBitmap(int32_t width, int32_t height, Rgb colour)
{
    CTavBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            SetPixel(bitmap, x, y, colour);
    }
    return bitmap;
}

// The casts wrap the values modulo 256: at x = 40, y = 0 red is 280 - 256 = 24. The channels grow
// at different rates, so a swap of channels or axes shows too.
CTavBitmap MakeGradientBitmap(int32_t width, int32_t height)
{
    CTavBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            SetPixel(bitmap, x, y, {uint8_t(x * 7 + y), uint8_t(y * 11 + 3 * x), uint8_t(x * y)});
    }
    return bitmap;
}

Rgb PixelAt(const CTavBitmap& bitmap, int32_t x, int32_t y)
{
    const uint8_t* pixel = bitmap.GetRow(y) + static_cast<size_t>(x) * 3;
    return {pixel[0], pixel[1], pixel[2]};
}

int ColourDistance(Rgb a, Rgb b)
{
    // The bytes are promoted to int before subtracting, so a negative difference reaches abs
    // intact.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Rgb QuadrantCentre(const CTavBitmap& bitmap, int quadrant)
{
    // The products are evaluated left to right. In a 24 x 20 bitmap, quadrant 3 gives x = 6 + 24 /
    // 2 = 18 and y = 5 + 20 / 2 = 15.
    int32_t x = bitmap.GetWidth() / 4 + (quadrant % 2) * bitmap.GetWidth() / 2;
    int32_t y = bitmap.GetHeight() / 4 + (quadrant / 2) * bitmap.GetHeight() / 2;
    return PixelAt(bitmap, x, y);
}

std::vector<uint8_t> EncodePngFixture(const CTavBitmap& bitmap, PngLayout layout)
{
    std::vector<std::vector<uint8_t>> rows = PngRows(bitmap, layout);
    return WritePng(bitmap.GetWidth(), bitmap.GetHeight(), FormatOf(layout), rows);
}

// The width comes from the byte count, so the input should hold whole pixels: 12 bytes make a row
// of 3.
std::vector<uint8_t> EncodePngRgbaRow(const std::vector<uint8_t>& rgba)
{
    std::vector<std::vector<uint8_t>> rows{rgba};
    return WritePng(static_cast<int32_t>(rgba.size() / 4), 1, {PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE}, rows);
}

std::vector<uint8_t> EncodeTiffFixture(const CTavBitmap& bitmap, TiffLayout layout)
{
    bool grey = layout == TiffLayout::Grey8;
    TiffFormat format{uint16_t(grey ? 1 : 3), uint16_t(layout == TiffLayout::Rgb16 ? 16 : 8),
                      uint16_t(grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB)};
    std::vector<std::vector<uint8_t>> rows;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        rows.push_back(StoredRow(bitmap, y, format.samples, format.bits / 8));

    std::filesystem::path path = FixturePath();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    auto width = static_cast<uint32_t>(bitmap.GetWidth());
    SetTiffHeader(tiff, width, static_cast<uint32_t>(bitmap.GetHeight()), format);
    if (layout == TiffLayout::Tiled)
        WriteTiles(tiff, rows, width, format.samples * format.bits / 8);
    else
        WriteStrips(tiff, rows);
    // Writing the directory finishes the full-size picture and starts an empty second one, hence
    // the second header.
    if (layout == TiffLayout::WithReduced) {
        TIFFWriteDirectory(tiff);
        std::vector<std::vector<uint8_t>> reduced;
        for (size_t y = 0; y < rows.size(); y += 2) {
            reduced.emplace_back();
            // A step of 6 bytes skips every other RGB pixel, which holds because this layout has
            // 8-bit samples.
            for (size_t x = 0; x < rows[y].size(); x += 6)
                reduced.back().insert(reduced.back().end(), rows[y].begin() + x, rows[y].begin() + x + 3);
        }
        SetTiffHeader(tiff, width / 2, static_cast<uint32_t>(reduced.size()), format);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        WriteStrips(tiff, reduced);
    }
    // Closing writes out the last directory, so it must come before the file is read.
    TIFFClose(tiff);
    return ReadAndRemove(path);
}

std::vector<uint8_t> EncodeTiffRgbaRow(const std::vector<uint8_t>& rgba)
{
    std::filesystem::path path = FixturePath();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    SetTiffHeader(tiff, static_cast<uint32_t>(rgba.size() / 4), 1, {4, 8, PHOTOMETRIC_RGB});
    // RGB accounts for three of the four samples; this tag declares the fourth as straight alpha.
    // libtiff expects a count and a pointer to 16-bit values.
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    WriteStrips(tiff, {rgba});
    TIFFClose(tiff);
    return ReadAndRemove(path);
}

} // namespace TAVLib::Testing
