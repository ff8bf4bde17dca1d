// Writing an edited image over its own file, checked before it replaces the old content.
#pragma once

#include "image/TavImage.h"

#include <string>

namespace TAVLib {

// Saves the image's changes into memory, verifies them there, and replaces its file through
// WriteBack. The file must still be the one the image was opened from: if another program has
// changed or replaced it since, nothing is written (TAV_E_FILE_CHANGED). On failure the file keeps
// its old content (see WriteBack for the one exception), and reason, when given, tells a person why:
// the tag that did not read back, or what the save would lose or a clear would leave.
TavResult SaveImageInPlace(CTavImage& image, bool recycleReplacedFile, std::string* reason = nullptr);
// Everything SaveImageInPlace checks; no file is touched.
TavResult CheckImageSave(CTavImage& image, std::string* reason = nullptr);

} // namespace TAVLib
