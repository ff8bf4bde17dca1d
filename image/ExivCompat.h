// What differs between the engine releases the project builds with, Exiv2 0.27 (Debian 12) and 0.28
// (Debian 13); included only by the image sources that call Exiv2. Every check of the engine's
// version is in this header and its source.
#pragma once

#include <exiv2/exiv2.hpp>
#if !EXIV2_TEST_VERSION(0, 28, 0)
// Where 0.27 declares the WebP image type.
#include <exiv2/webpimage.hpp>
#endif

#include <cstdint>
#include <span>

namespace TAVLib {

#if EXIV2_TEST_VERSION(0, 28, 0)
using EngineError = Exiv2::Error;
using EngineImageType = Exiv2::ImageType;
#else
using EngineError = Exiv2::AnyError;
using EngineImageType = int;
#endif

// The bytes an engine buffer holds.
std::span<const uint8_t> BytesOf(const Exiv2::DataBuf& buffer);

// Lets the engine recognise the ISO base media formats (HEIF, AVIF, JPEG XL, CR3), which 0.27 leaves off.
void EnableEngineFormats();

enum class EngineFailure { WritingUnsupported, TooLargeJpegSegment, Other };
EngineFailure FailureOf(const EngineError& error);

} // namespace TAVLib
