#include "cli/ImageSession.h"

#include "image/WriteBack.h"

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
    std::fprintf(stderr, "tagrove: %s: %s\n", file.c_str(), reason.c_str());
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
    if (::stat(path.c_str(), &info) != 0) {
        ReportError(path, ResultFromErrno(errno));
        return {};
    }
    CTavImagePtr image = MakeTav<CTavImage>();
    if (const TavResult result = image->Open(path); Failed(result)) {
        ReportError(path, result);
        return {};
    }
    if (const TavResult result = image->Load(); Failed(result)) {
        ReportError(path, result);
        return {};
    }
    return image;
}

bool WriteImageBack(CTavImage& image, const CTavFileLock& editLock)
{
    std::vector<uint8_t> bytes;
    std::string unreadTag;
    TavResult result = image.SaveToMemory(bytes);
    if (Succeeded(result)) {
        TavWriteBackOptions options;
        options.recycleReplacedFile = g_recycleReplacedFiles;
        options.verify = [&](const std::string& tempPath) { return image.VerifySaved(tempPath, &unreadTag); };
        options.unchangedSince = editLock.GetIdentity();
        result = WriteBack(image.GetPath(), bytes, options);
    }
    if (result == TAV_E_FILE_CHANGED) {
        ReportError(image.GetPath(), result);
    } else if (result == TAV_E_METADATA_VERIFY) {
        ReportError(image.GetPath(), "the saved file did not read back " + unreadTag +
                                         " as written; the file was not changed");
    } else if (Failed(result)) {
        ReportError(image.GetPath(), std::string(GetResultMessage(result)) + "; the file was not changed");
    }
    return Succeeded(result);
}

} // namespace Tagrove
