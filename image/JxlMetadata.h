// The EXIF and XMP of a JPEG XL file, in the Exif and xml boxes of its container, read and written
// without the engine, which can only read them. Every other box stays byte for byte.
#pragma once

#include "core/TavTranslate.h"
#include "image/IsoBmff.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TAVLib {

inline constexpr const char* kBareJxlCodestream =
    ToTranslate("the file is a bare JPEG XL codestream, which has no place for metadata");

// Whether the file starts as a JPEG XL codestream without its container.
bool IsBareJxlCodestream(std::span<const uint8_t> file);

// What the first Exif and xml boxes hold; nothing, saying why, when the file is no container of
// boxes that parse, or a box it would take is Brotli-compressed.
std::optional<TavBmffMetadata> JxlMetadataOf(std::span<const uint8_t> file, std::string* reason = nullptr);

// The file with the changes: a new box goes before the codestream, a replaced one where the old
// one was. Nothing, saying why, when a box to replace is compressed, the file has two boxes of a
// kind, keeps what rebuilding its original JPEG takes (which a change would break), or is a bare
// codestream, which has no place for metadata (removing what it does not have leaves it as it is).
std::optional<std::vector<uint8_t>> JxlWithMetadata(std::span<const uint8_t> file, const TavBmffMetadata& changes,
                                                    std::string* reason = nullptr);

} // namespace TAVLib
