// Replacing an image file with new bytes so that a failure at any step leaves the old file intact.
#pragma once

#include "core/TavObject.h"
#include "image/FileOps.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace TAVLib {

struct TavWriteBackOptions {
    // The replaced content goes to the user's trash instead of being dropped.
    bool recycleReplacedFile = false;
    const TavFileOps* fileOps = &RealFileOps();
    // A missing file is created (with the usual permissions) instead of being an error.
    bool createMissing = false;
    // A symbolic link stands for its target, which is replaced and the link kept (images). Without
    // it the directory entry itself is replaced, so a planted link is never written through
    // (exchange files, whose names anyone who can write the folder may choose).
    bool followLinks = true;
    // The file as it was when loaded: if another program has changed or replaced it since, nothing
    // is written (TAV_E_FILE_CHANGED) instead of silently dropping that program's work.
    std::optional<TavFileIdentity> unchangedSince = {};
    // Sync the new content and the folder to the device before and after the rename. Files that
    // can be made again (exchange files) skip it: the rename alone keeps an interrupted write
    // from replacing the old file, and syncing costs more than the rest of an export.
    bool durable = true;
};

// Writes the bytes to a "TAV" temporary file beside the image, syncs it, gives it the image's
// permission bits and owner, optionally trashes the old content, and renames it over
// the image in one step. A file the user could not open for writing is not replaced (EACCES), even
// though the folder would allow the rename; root may replace anything. A failed owner or group copy
// is a failure: the file never silently changes hands.
// On failure the temporary file is gone and the image is unchanged, with one exception: a failure
// to sync the folder after the rename, when the new content is in place but may not survive a crash.
TavResult WriteBack(const std::string& imagePath, std::span<const uint8_t> newBytes,
                    const TavWriteBackOptions& options = {});
// The same with content that the writer puts into the temporary file itself (open at fd, empty);
// a failure it returns, after looking at what it wrote, leaves the image as it was.
using TavContentWriter = std::function<TavResult(const TavFileOps& ops, int fd)>;
TavResult WriteBack(const std::string& imagePath, const TavContentWriter& write, const TavWriteBackOptions& options = {});
// What WriteBack would refuse before writing (a missing or changed file, the file's or the folder's
// permission), found without writing anything: a dry run.
TavResult CheckWriteBack(const std::string& imagePath, const TavWriteBackOptions& options = {});

} // namespace TAVLib
