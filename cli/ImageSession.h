// Opening, loading and writing back one image for a command, with the messages users see.
#pragma once

#include "image/FileLock.h"
#include "image/TavImage.h"

#include <string>

namespace Tagrove {

// Prints "tagrove: FILE: reason" on stderr.
void ReportError(const std::string& file, const std::string& reason);
void ReportError(const std::string& file, TAVLib::TavResult result);

// The loaded image, or an empty handle after reporting why not. An image loaded for editing is
// locked first, against other editors, until the lock is dropped after the write-back.
TAVLib::CTavImagePtr OpenLoadedImage(const std::string& path, TAVLib::CTavFileLock* editLock = nullptr);

// Saves the image over its file through a verified temporary file; reports failures. Nothing is
// written when the file is no longer the one that was loaded. A dry run checks all that, verifying
// the new content in memory, and only says that the file would change.
bool WriteImageBack(TAVLib::CTavImage& image, bool dryRun = false);
// Whether WriteImageBack moves each replaced file to the user's trash.
void SetRecycleReplacedFiles(bool recycle);

} // namespace Tagrove
