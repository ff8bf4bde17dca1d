// Writing an edited image over its own file, checked before it replaces the old content.
#pragma once

#include "image/TavImage.h"

namespace TAVLib {

// Saves the image's changes into memory and replaces its file through WriteBack, verifying the new
// file first. On failure the file keeps its old content (see WriteBack for the one exception).
TavResult SaveImageInPlace(CTavImage& image, bool recycleReplacedFile);

} // namespace TAVLib
