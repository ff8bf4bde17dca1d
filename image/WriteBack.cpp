#include "image/WriteBack.h"

#include "image/TempFiles.h"
#include "image/Trash.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace TAVLib {

namespace {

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

// The file to replace and the access its replacement gets. Returns ENOENT for a missing file unless
// it may be created.
TavResult FindTarget(const std::string& path, const TavWriteBackOptions& options, std::string& target,
                     struct stat& original, bool& exists)
{
    const TavFileOps& ops = *options.fileOps;
    exists = true;
    if (options.followLinks) {
        // Replacing a link by a regular file would cut it off from the file it names.
        const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
        if (resolved) {
            target = resolved.get();
            return ops.stat(target.c_str(), &original) == 0 ? S_OK : ResultFromErrno(errno);
        }
    } else if (ops.lstat(path.c_str(), &original) == 0) {
        target = path;
        // A link in the file's place is replaced by a file of the user's own.
        if (S_ISLNK(original.st_mode)) {
            exists = false;
            original = NewFileAccess();
        }
        return S_OK;
    }
    if (errno != ENOENT || !options.createMissing)
        return ResultFromErrno(errno);
    target = path;
    original = NewFileAccess();
    exists = false;
    return S_OK;
}

// Owner first: a change of owner may clear set-id bits that the mode then restores.
TavResult MatchAccess(const TavFileOps& ops, int fd, const struct stat& original)
{
    if (ops.fchown(fd, original.st_uid, original.st_gid) != 0)
        return ResultFromErrno(errno);
    if (ops.fchmod(fd, original.st_mode & 07777) != 0)
        return ResultFromErrno(errno);
    return S_OK;
}

TavResult FillTempFile(const TavFileOps& ops, int fd, const TavContentWriter& write, const struct stat& original,
                       bool durable)
{
    TavOpenFile file(ops, fd);
    TavResult result = write(ops, fd);
    if (Succeeded(result))
        result = MatchAccess(ops, fd, original);
    if (Succeeded(result) && durable && ops.fsync(fd) != 0)
        result = ResultFromErrno(errno);
    return Succeeded(result) ? file.Close() : result;
}

TavResult CheckUnchanged(const TavFileOps& ops, const std::string& target, const TavWriteBackOptions& options)
{
    if (!options.unchangedSince)
        return S_OK;
    struct stat now;
    if (ops.stat(target.c_str(), &now) != 0)
        return errno == ENOENT ? TAV_E_FILE_CHANGED : ResultFromErrno(errno);
    return TavFileIdentity::Of(now) == *options.unchangedSince ? S_OK : TAV_E_FILE_CHANGED;
}

// Fails only while the temporary file still exists and the image is untouched.
TavResult MoveIntoPlace(const TavFileOps& ops, const std::string& tempPath, const std::string& target,
                        const TavWriteBackOptions& options)
{
    if (TavResult result = CheckUnchanged(ops, target, options); Failed(result))
        return result;
    TavTrashEntry trashEntry;
    if (options.recycleReplacedFile) {
        if (TavResult result = AddToTrash(target, trashEntry, ops); Failed(result))
            return result;
    }
    if (ops.rename(tempPath.c_str(), target.c_str()) != 0) {
        const TavResult result = ResultFromErrno(errno);
        if (options.recycleReplacedFile)
            RemoveTrashEntry(trashEntry, ops);
        return result;
    }
    return S_OK;
}

// The file to replace, when the user may replace it.
TavResult CheckTarget(const std::string& imagePath, const TavWriteBackOptions& options, std::string& target,
                      struct stat& original)
{
    const TavFileOps& ops = *options.fileOps;
    bool exists = false;
    if (TavResult result = FindTarget(imagePath, options, target, original, exists); Failed(result))
        return result;
    if (!S_ISREG(original.st_mode))
        return E_INVALIDARG;
    // The folder's write permission allows the rename, but the file's own permission decides.
    if (exists && ops.faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return ResultFromErrno(errno);
    return S_OK;
}

} // namespace

TavResult CheckWriteBack(const std::string& imagePath, const TavWriteBackOptions& options)
{
    const TavFileOps& ops = *options.fileOps;
    std::string target;
    struct stat original;
    if (TavResult result = CheckTarget(imagePath, options, target, original); Failed(result))
        return result;
    // The temporary file is created, and renamed, in the folder.
    if (ops.faccessat(AT_FDCWD, FolderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return ResultFromErrno(errno);
    return CheckUnchanged(ops, target, options);
}

TavResult WriteBack(const std::string& imagePath, std::span<const uint8_t> newBytes, const TavWriteBackOptions& options)
{
    return WriteBack(imagePath, [newBytes](const TavFileOps& ops, int fd) { return WriteAll(ops, fd, newBytes); }, options);
}

TavResult WriteBack(const std::string& imagePath, const TavContentWriter& write, const TavWriteBackOptions& options)
{
    const TavFileOps& ops = *options.fileOps;
    std::string target;
    struct stat original;
    if (TavResult result = CheckTarget(imagePath, options, target, original); Failed(result))
        return result;

    const std::string folder = FolderOf(target);
    const TavTempFile temp(ops, folder);
    if (Failed(temp.Result()))
        return temp.Result();
    const std::string& tempPath = temp.Path();

    TavResult result = FillTempFile(ops, temp.Descriptor(), write, original, options.durable);
    if (Succeeded(result))
        result = MoveIntoPlace(ops, tempPath, target, options);
    if (Failed(result)) {
        ops.unlink(tempPath.c_str());
        return result;
    }
    return options.durable ? SyncFolder(ops, folder) : S_OK;
}

} // namespace TAVLib
