#include "image/SaveInPlace.h"

#include "image/WriteBack.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TAVLib {

namespace {

std::string DescribeFailure(TavResult result, const std::string& unreadTag)
{
    if (result == TAV_E_FILE_CHANGED)
        return GetResultMessage(result);
    if (result == TAV_E_METADATA_VERIFY && !unreadTag.empty())
        return "the saved file did not read back " + unreadTag + " as written; the file was not changed";
    return std::string(GetResultMessage(result)) + "; the file was not changed";
}

// The engine reads files by name; an anonymous in-memory file gives the bytes one.
TavResult VerifyFromMemory(const CTavImage& image, const std::vector<uint8_t>& bytes, std::string& unreadTag)
{
    const int fd = ::memfd_create("tagrove-check", MFD_CLOEXEC);
    if (fd < 0)
        return ResultFromErrno(errno);
    TavResult result = S_OK;
    for (size_t written = 0; Succeeded(result) && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno != EINTR)
            result = ResultFromErrno(errno);
        written += n > 0 ? size_t(n) : 0;
    }
    if (Succeeded(result))
        result = image.VerifySaved("/proc/self/fd/" + std::to_string(fd), &unreadTag);
    ::close(fd);
    return result;
}

bool StillTheOpenedFile(const CTavImage& image)
{
    struct stat now;
    return ::stat(image.GetPath().c_str(), &now) == 0 &&
           TavFileIdentity::Of(now) == TavFileIdentity::Of(image.GetOpenedFileStatus());
}

} // namespace

TavResult CheckImageSave(CTavImage& image, std::string* reason)
{
    std::vector<uint8_t> bytes;
    std::string unreadTag;
    TavResult result = image.SaveToMemory(bytes);
    if (Succeeded(result))
        result = VerifyFromMemory(image, bytes, unreadTag);
    if (Succeeded(result) && !StillTheOpenedFile(image))
        result = TAV_E_FILE_CHANGED;
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, unreadTag);
    return result;
}

TavResult SaveImageInPlace(CTavImage& image, bool recycleReplacedFile, std::string* reason)
{
    std::vector<uint8_t> bytes;
    std::string unreadTag;
    TavResult result = image.SaveToMemory(bytes);
    if (Succeeded(result)) {
        TavWriteBackOptions options;
        options.recycleReplacedFile = recycleReplacedFile;
        options.verify = [&](const std::string& tempPath) { return image.VerifySaved(tempPath, &unreadTag); };
        options.unchangedSince = TavFileIdentity::Of(image.GetOpenedFileStatus());
        result = WriteBack(image.GetPath(), bytes, options);
    }
    if (Failed(result) && reason)
        *reason = DescribeFailure(result, unreadTag);
    return result;
}

} // namespace TAVLib
