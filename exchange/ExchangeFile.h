// Reading an exchange file from disk; writing goes through the library's atomic write-back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TAVLib {

// Exports of camera files are well under 1 MB; a larger file is refused before it is parsed, since
// parsing takes several times its size in memory.
inline constexpr size_t kMaxExchangeFileSize = 8u << 20;

// No tag holds more than a JPEG's EXIF segment; a longer value is refused before parsing.
inline constexpr size_t kMaxExchangeValueSize = 64u << 10;

// The longest stretch of the file that could be one value: for CSV a line, for XML the text
// between two pieces of markup (encoded, so never shorter than the value).
size_t LongestCsvValue(std::string_view bytes);
size_t LongestXmlValue(std::string_view bytes);

// The content of a regular file, read to its end, but at most limit + 1 bytes: a result longer
// than limit means the file is. False, with errno telling why, when it cannot be read. Without
// followLinks a symbolic link in the file's place is refused (ELOOP).
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit = SIZE_MAX - 1, bool followLinks = true);

} // namespace TAVLib
