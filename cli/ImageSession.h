// Opening, loading and writing back one image for a command, with the messages users see.
#pragma once

#include "image/TavImage.h"

#include <string>

namespace Tagrove {

// Prints "tagrove: FILE: reason" on stderr.
void ReportError(const std::string& file, const std::string& reason);
void ReportError(const std::string& file, TAVLib::TavResult result);

// The loaded image, or an empty handle after reporting why not.
TAVLib::CTavImagePtr OpenLoadedImage(const std::string& path);

// Saves the image over its file through a verified temporary file; reports failures.
bool WriteImageBack(TAVLib::CTavImage& image);
// Whether WriteImageBack moves each replaced file to the user's trash.
void SetRecycleReplacedFiles(bool recycle);

} // namespace Tagrove
