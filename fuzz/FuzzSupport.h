// What the harnesses share: one registry for the process and images opened from bytes in memory.
#pragma once

#include "image/TavImage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace TagroveFuzz {

// Builds the registry on the first call and makes it the current one.
void UseBuiltRegistry();

// Opens and loads bytes as an image file (through an anonymous in-memory file); empty when the
// bytes are not an image the library handles.
TAVLib::CTavImagePtr LoadImageFromBytes(std::span<const uint8_t> bytes);

// The bytes of the example photo the import harnesses apply their input to.
const std::vector<uint8_t>& BaseImageBytes();

} // namespace TagroveFuzz
