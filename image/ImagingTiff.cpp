// TIFF through libtiff, read from a memory block. libtiff reports problems through handlers
// and return codes (no longjmp); the handlers here keep everything off the terminal.
#include "image/ImagingKit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <tiffio.h>

namespace TAVLib {

namespace {

// Bounds each allocation libtiff makes for strips, tiles and tag arrays: a small file can claim
// many samples per pixel on top of the pixel count.
constexpr tmsize_t MaxTiffAllocation = 512 * 1024 * 1024;

struct MemoryReader {
    std::span<const uint8_t> data;
    uint64_t position;
};

MemoryReader& ReaderOf(thandle_t handle)
{
    return *static_cast<MemoryReader*>(handle);
}

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryReader& reader = ReaderOf(handle);
    if (size < 0)
        return -1;
    uint64_t available = reader.position < reader.data.size() ? reader.data.size() - reader.position : 0;
    auto count = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size), available));
    if (count > 0)
        std::memcpy(buffer, reader.data.data() + reader.position, count);
    reader.position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence)
{
    MemoryReader& reader = ReaderOf(handle);
    uint64_t base = whence == SEEK_CUR ? reader.position : whence == SEEK_END ? reader.data.size() : 0;
    // Relative moves backwards arrive as wrapped unsigned offsets; a wrap the other way is out of range.
    uint64_t target = base + offset;
    bool backward = static_cast<int64_t>(offset) < 0;
    if (whence != SEEK_SET && (backward ? target > base : target < base))
        return static_cast<toff_t>(-1);
    reader.position = target;
    return target;
}

int CloseMemory(thandle_t)
{
    return 0;
}

toff_t SizeOfMemory(thandle_t handle)
{
    return ReaderOf(handle).data.size();
}

int SwallowTiffMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: the process-wide handlers are not called
}

struct TiffOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

std::unique_ptr<TIFF, TiffClose> OpenTiffReader(MemoryReader& reader)
{
    std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), SwallowTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), SwallowTiffMessage, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxTiffAllocation);
    // "m": no memory mapping, the reader already serves from memory.
    return std::unique_ptr<TIFF, TiffClose>(TIFFClientOpenExt("memory", "rm", &reader, ReadMemory, RefuseWrite,
                                                              SeekMemory, CloseMemory, SizeOfMemory, nullptr,
                                                              nullptr, options.get()));
}

// libtiff hands out premultiplied colour, so laying it over white adds the uncovered part.
uint8_t OverWhite(uint32_t premultiplied, uint32_t alpha)
{
    return static_cast<uint8_t>(std::min<uint32_t>(255, premultiplied + 255 - alpha));
}

void CopyRaster(const std::vector<uint32_t>& raster, CTavBitmap& bitmap)
{
    std::span<uint8_t> pixels = bitmap.GetPixels();
    for (size_t i = 0; i < raster.size(); ++i) {
        uint32_t abgr = raster[i];
        uint32_t alpha = TIFFGetA(abgr);
        pixels[i * 3] = OverWhite(TIFFGetR(abgr), alpha);
        pixels[i * 3 + 1] = OverWhite(TIFFGetG(abgr), alpha);
        pixels[i * 3 + 2] = OverWhite(TIFFGetB(abgr), alpha);
    }
}

} // namespace

bool DecodeTiff(std::span<const uint8_t> data, CTavBitmap& out)
{
    MemoryReader reader{data, 0};
    std::unique_ptr<TIFF, TiffClose> tiff = OpenTiffReader(reader);
    if (!tiff)
        return false;
    uint32_t width = 0;
    uint32_t height = 0;
    char refusal[1024];
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)
        || !IsAcceptableBitmapSize(width, height) || !TIFFRGBAImageOK(tiff.get(), refusal))
        return false;
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        return false;
    CTavBitmap bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    CopyRaster(raster, bitmap);
    out = std::move(bitmap);
    return true;
}

} // namespace TAVLib
