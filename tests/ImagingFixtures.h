// Small pictures and their encoded forms, made in memory for the imaging and thumbnail tests.
#pragma once

#include "image/TavBitmap.h"

#include <cstdint>
#include <vector>

namespace TAVLib::Testing {

struct Rgb {
    uint8_t r, g, b;
};

// Top-left, top-right, bottom-left, bottom-right.
inline constexpr Rgb QuadrantColours[4] = {{220, 30, 30}, {30, 200, 40}, {20, 40, 210}, {240, 240, 240}};

CTavBitmap MakeQuadrantBitmap(int32_t width, int32_t height);
CTavBitmap MakeUniformBitmap(int32_t width, int32_t height, Rgb colour);
// Every pixel different, so that any shift or mirror shows.
CTavBitmap MakeGradientBitmap(int32_t width, int32_t height);

Rgb PixelAt(const CTavBitmap& bitmap, int32_t x, int32_t y);
// Largest channel difference.
int ColourDistance(Rgb a, Rgb b);
// The colour at the centre of quadrant 0 to 3.
Rgb QuadrantCentre(const CTavBitmap& bitmap, int quadrant);

enum class PngLayout { Rgb8, Rgb16, Grey8, Palette, RgbaOpaque, Interlaced };
// Grey layouts store the red channel.
std::vector<uint8_t> EncodePngFixture(const CTavBitmap& bitmap, PngLayout layout);
// One RGBA row, straight (not premultiplied) alpha.
std::vector<uint8_t> EncodePngRgbaRow(const std::vector<uint8_t>& rgba);

// WithReduced adds a second directory holding the picture at half size, as large scans have.
enum class TiffLayout { Rgb8, Grey8, Rgb16, Tiled, WithReduced };
std::vector<uint8_t> EncodeTiffFixture(const CTavBitmap& bitmap, TiffLayout layout);
// One row of RGBA with unassociated alpha.
std::vector<uint8_t> EncodeTiffRgbaRow(const std::vector<uint8_t>& rgba);

} // namespace TAVLib::Testing
