/*
 * Provides the real system calls behind TavFileOps and the helpers built on that table. Failures
 * come back as results made from errno.
 */
#include "image/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace TAVLib {

const TavFileOps& RealFileOps()
{
    // Designated initialisers must follow the order of the struct's members. A lambda wraps open
    // because the C function takes its mode as a variadic argument, which does not match the
    // pointer's type.
    static constexpr TavFileOps ops{
        .mkostemp = ::mkostemp,
        .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        .read = ::read,
        .write = ::write,
        .fsync = ::fsync,
        .close = ::close,
        .fchmod = ::fchmod,
        .fchown = ::fchown,
        .stat = ::stat,
        .faccessat = ::faccessat,
        .lstat = ::lstat,
        .mkdir = ::mkdir,
        .link = ::link,
        .unlink = ::unlink,
        .rename = ::rename,
    };
    return ops;
}

TavOpenFile::~TavOpenFile()
{
    if (m_fd >= 0)
        m_ops.close(m_fd);
}

TavResult TavOpenFile::Close()
{
    // Linux releases the descriptor even when close fails, so it is never closed twice.
    const int fd = m_fd;
    // Cleared before the call, so the destructor leaves the descriptor alone even if close fails.
    m_fd = -1;
    return m_ops.close(fd) == 0 ? S_OK : ResultFromErrno(errno);
}

TavResult WriteAll(const TavFileOps& ops, int fd, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ops.write(fd, bytes.data(), bytes.size());
        // Interrupted before anything was written: the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return ResultFromErrno(errno);
        // A write of 0 bytes sets no errno and could repeat forever, so it is reported as a full
        // disk.
        if (written == 0)
            return ResultFromErrno(ENOSPC);
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return S_OK;
}

TavResult SyncFolder(const TavFileOps& ops, const std::string& folder)
{
    const int fd = ops.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return ResultFromErrno(errno);
    // Closes fd if the sync fails; the result is built from errno before this destructor runs, so
    // its close cannot change the error reported.
    TavOpenFile file(ops, fd);
    if (ops.fsync(fd) != 0)
        return ResultFromErrno(errno);
    return file.Close();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a.jpg" gives "/" instead of an empty text, and "photos/a.jpg" gives "photos".
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace TAVLib
