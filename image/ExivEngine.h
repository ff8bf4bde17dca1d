// The engine's side of an image; included only by the image sources that call Exiv2.
#pragma once

#include "image/TavImage.h"

#include <exiv2/exiv2.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TAVLib {

// A key that a save changed, with the raw bytes of all its datums as a re-read must find them.
struct TavWrittenDatum {
    std::string key;
    uint32_t id;
    std::vector<std::string> texts;
};

struct CTavImage::Engine {
    std::unique_ptr<Exiv2::Image> image;
    std::vector<TavWrittenDatum> written;
};

// Prepares the engine once per process; safe from any thread.
void InitializeEngine();

} // namespace TAVLib
