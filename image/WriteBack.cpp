#include "image/WriteBack.h"

#include "image/Trash.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace TAVLib {

namespace {

// Replacing a link by a regular file would cut it off from the file it names.
TavResult ResolveImagePath(const std::string& imagePath, std::string& target)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(imagePath.c_str(), nullptr), &std::free);
    if (!resolved)
        return ResultFromErrno(errno);
    target = resolved.get();
    return S_OK;
}

// Owner first: a change of owner may clear set-id bits that the mode then restores.
TavResult MatchAccess(const TavFileOps& ops, int fd, const struct stat& original)
{
    if (ops.fchown(fd, original.st_uid, original.st_gid) != 0 && errno != EPERM)
        return ResultFromErrno(errno);
    if (ops.fchmod(fd, original.st_mode & 07777) != 0)
        return ResultFromErrno(errno);
    return S_OK;
}

TavResult FillTempFile(const TavFileOps& ops, int fd, std::span<const uint8_t> bytes, const struct stat& original,
                       bool durable)
{
    TavOpenFile file(ops, fd);
    TavResult result = WriteAll(ops, fd, bytes);
    if (Succeeded(result))
        result = MatchAccess(ops, fd, original);
    if (Succeeded(result) && durable && ops.fsync(fd) != 0)
        result = ResultFromErrno(errno);
    return Succeeded(result) ? file.Close() : result;
}

// Fails only while the temporary file still exists and the image is untouched.
TavResult MoveIntoPlace(const TavFileOps& ops, const std::string& tempPath, const std::string& target, bool recycle)
{
    TavTrashEntry trashEntry;
    if (recycle) {
        if (TavResult result = AddToTrash(target, trashEntry, ops); Failed(result))
            return result;
    }
    if (ops.rename(tempPath.c_str(), target.c_str()) != 0) {
        const TavResult result = ResultFromErrno(errno);
        if (recycle)
            RemoveTrashEntry(trashEntry, ops);
        return result;
    }
    return S_OK;
}

// What a file created with open(2) would get: the caller's owner and 0666 less the umask.
struct stat NewFileAccess()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat access {};
    access.st_mode = S_IFREG | (0666 & ~mask);
    access.st_uid = ::geteuid();
    access.st_gid = ::getegid();
    return access;
}

} // namespace

TavResult WriteBack(const std::string& imagePath, std::span<const uint8_t> newBytes, const TavWriteBackOptions& options)
{
    const TavFileOps& ops = *options.fileOps;
    std::string target;
    struct stat original;
    if (TavResult result = ResolveImagePath(imagePath, target); Failed(result)) {
        if (!options.createMissing || result != ResultFromErrno(ENOENT))
            return result;
        target = imagePath;
        original = NewFileAccess();
    } else if (ops.stat(target.c_str(), &original) != 0) {
        return ResultFromErrno(errno);
    }
    if (!S_ISREG(original.st_mode))
        return E_INVALIDARG;

    const std::string folder = FolderOf(target);
    std::string tempPath = folder + "/TAVXXXXXX";
    const int fd = ops.mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0)
        return ResultFromErrno(errno);

    TavResult result = FillTempFile(ops, fd, newBytes, original, options.durable);
    if (Succeeded(result) && options.verify)
        result = options.verify(tempPath);
    if (Succeeded(result))
        result = MoveIntoPlace(ops, tempPath, target, options.recycleReplacedFile);
    if (Failed(result)) {
        ops.unlink(tempPath.c_str());
        return result;
    }
    return options.durable ? SyncFolder(ops, folder) : S_OK;
}

} // namespace TAVLib
