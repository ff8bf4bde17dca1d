// Reading an exchange file from disk; writing goes through the library's atomic write-back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TAVLib {

// An export writes a binary value at up to four characters a byte ("255 "), so metadata of 16 MB
// (several colour profiles and gain maps of a large TIFF or DNG; a JPEG holds at most 64 KB of EXIF)
// exports to at most 64 MB. Parsing takes a few times the file's size in memory.
inline constexpr size_t kMaxExchangeFileSize = 64u << 20;

// No tag that an import writes holds more than a JPEG's EXIF segment; only records that would be
// written are held to this.
inline constexpr size_t kMaxExchangeValueSize = 64u << 10;

// The content of a regular file, read to its end, but at most limit + 1 bytes: a result longer
// than limit means the file is. False, with errno telling why, when it cannot be read. Without
// followLinks a symbolic link in the file's place is refused (ELOOP).
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit = SIZE_MAX - 1, bool followLinks = true);

} // namespace TAVLib
