/*
 * Gives the rest of the code one set of functions over two engine releases, with one of two groups
 * of bodies compiled in by the version test.
 */
#include "image/ExivCompat.h"

namespace TAVLib {

#if EXIV2_TEST_VERSION(0, 28, 0)

std::span<const uint8_t> BytesOf(const Exiv2::DataBuf& buffer) { return {buffer.c_data(), buffer.size()}; }

EngineFailure FailureOf(const EngineError& error)
{
    switch (error.code()) {
    case Exiv2::ErrorCode::kerWritingImageFormatUnsupported:
        return EngineFailure::WritingUnsupported;
    case Exiv2::ErrorCode::kerTooLargeJpegSegment:
        return EngineFailure::TooLargeJpegSegment;
    default:
        return EngineFailure::Other;
    }
}

// Empty so that InitializeEngine can call it whatever the release.
void EnableEngineFormats() {}

#else

std::span<const uint8_t> BytesOf(const Exiv2::DataBuf& buffer)
{
    // The size is signed in this release; a negative one would turn into a huge size_t, so it
    // counts as an empty buffer.
    return {buffer.pData_, buffer.size_ > 0 ? static_cast<size_t>(buffer.size_) : 0};
}

EngineFailure FailureOf(const EngineError& error)
{
    switch (error.code()) {
    case Exiv2::kerWritingImageFormatUnsupported:
        return EngineFailure::WritingUnsupported;
    case Exiv2::kerTooLargeJpegSegment:
        return EngineFailure::TooLargeJpegSegment;
    default:
        return EngineFailure::Other;
    }
}

void EnableEngineFormats() { Exiv2::enableBMFF(true); }

#endif

} // namespace TAVLib
