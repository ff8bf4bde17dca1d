/*
 * Takes one image from its path to loaded metadata and back to disk, reporting what fails on the
 * way. OpenLoadedImage goes through the optional lock, stat, Open and Load in that order and stops
 * at the first failure, so callers need only test the handle. WriteImageBack saves, or only checks
 * in a dry run. The recycle setting is shared by the whole process and has to be set before the
 * saves it should affect.
 */
#include "cli/ImageSession.h"
#include "cli/Batch.h"

#include "core/TavTranslate.h"
#include "image/SaveInPlace.h"

#include <cstdio>
#include <sys/stat.h>

using namespace TAVLib;

namespace Tagrove {

namespace {

bool g_recycleReplacedFiles = false;

} // namespace

void SetRecycleReplacedFiles(bool recycle) { g_recycleReplacedFiles = recycle; }

void ReportError(const std::string& file, const std::string& reason)
{
    std::fprintf(ImageErr(), "tagrove: %s: %s\n", file.c_str(), reason.c_str());
}

void ReportError(const std::string& file, TavResult result) { ReportError(file, GetResultMessage(result)); }

CTavImagePtr OpenLoadedImage(const std::string& path, CTavFileLock* editLock)
{
    if (editLock) {
        if (const TavResult result = editLock->Acquire(path); Failed(result)) {
            ReportError(path, result);
            return {};
        }
    }
    struct stat info;
    // Called only for its errno, which names a cause such as a missing file; info is not read.
    if (::stat(path.c_str(), &info) != 0) {
        ReportError(path, ResultFromErrno(errno));
        return {};
    }
    CTavImagePtr image = MakeTav<CTavImage>();
    if (const TavResult result = image->Open(path); Failed(result)) {
        const std::string format = image->GetUnopenedFormat();
        ReportError(path, format.empty() ? GetResultMessage(result) : format);
        return {};
    }
    if (const TavResult result = image->Load(); Failed(result)) {
        ReportError(path, result);
        return {};
    }
    return image;
}

bool WriteImageBack(CTavImage& image, bool dryRun)
{
    std::string reason;
    const TavResult result =
        dryRun ? CheckImageSave(image, &reason) : SaveImageInPlace(image, g_recycleReplacedFiles, &reason);
    if (Failed(result)) {
        ReportError(image.GetPath(), reason);
        return false;
    }
    if (dryRun)
        std::fprintf(ImageOut(), Translate("would change %s\n"), image.GetPath().c_str());
    return true;
}

} // namespace Tagrove
