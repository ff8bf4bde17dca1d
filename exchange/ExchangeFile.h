// Reading an exchange file from disk; writing goes through the library's atomic write-back.
#pragma once

#include <string>

namespace TAVLib {

// The whole content of a regular file, read to its end. False when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

} // namespace TAVLib
