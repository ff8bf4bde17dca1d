// Decoding, encoding and resampling of bitmaps. Every operation reports failure by returning
// false and leaves its output untouched then; bad input never crashes or prints anything.
#pragma once

#include "image/TavBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace TAVLib {

// Larger pictures are refused before any pixel memory is taken: a few bytes of header can
// claim gigapixels.
inline constexpr int64_t MaxBitmapPixels = 100'000'000;

bool IsAcceptableBitmapSize(int64_t width, int64_t height);

enum class TavImageFormat { Unknown, Jpeg, Tiff, Png };

// By the leading magic bytes.
TavImageFormat DetectImageFormat(std::span<const uint8_t> data);

bool DecodeJpeg(std::span<const uint8_t> data, CTavBitmap& out);
bool DecodeTiff(std::span<const uint8_t> data, CTavBitmap& out);
bool DecodePng(std::span<const uint8_t> data, CTavBitmap& out);
// Picks the decoder by DetectImageFormat.
bool DecodeDetected(std::span<const uint8_t> data, CTavBitmap& out);

// quality 1 (smallest) to 100 (best); values outside are clamped.
bool EncodeJpeg(const CTavBitmap& bitmap, int quality, std::vector<uint8_t>& out);

// Bicubic (Keys, a = -0.5), separable, edges clamped; the kernel widens when shrinking so
// that every source pixel contributes.
bool ResampleBicubic(const CTavBitmap& source, int32_t width, int32_t height, CTavBitmap& out);

} // namespace TAVLib
