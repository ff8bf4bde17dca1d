// The system calls used to replace and trash files, gathered so that tests can make single calls fail.
#pragma once

#include "core/TavObject.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace TAVLib {

struct TavFileOps {
    int (*mkostemp)(char* pathTemplate, int flags);
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    ssize_t (*write)(int fd, const void* buffer, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*fchmod)(int fd, mode_t mode);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*stat)(const char* path, struct stat* info);
    // With AT_EACCESS: whether the effective user may open the file in the given mode.
    int (*faccessat)(int folder, const char* path, int mode, int flags);
    int (*lstat)(const char* path, struct stat* info);
    int (*mkdir)(const char* path, mode_t mode);
    int (*link)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*rename)(const char* from, const char* to);
};

// What tells one state of a file from another: a replaced file has another inode, a rewritten one
// another size or modification time.
struct TavFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};

    static TavFileIdentity Of(const struct stat& info)
    {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }
    bool operator==(const TavFileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The real system calls.
const TavFileOps& RealFileOps();

// Owns an open descriptor; closes it unchecked when dropped, so failure paths need no extra code.
class TavOpenFile {
public:
    TavOpenFile(const TavFileOps& ops, int fd) : m_ops(ops), m_fd(fd) {}
    TavOpenFile(const TavOpenFile&) = delete;
    TavOpenFile& operator=(const TavOpenFile&) = delete;
    ~TavOpenFile();

    int Get() const { return m_fd; }
    // Closes and reports close's own failure (late write errors surface here).
    TavResult Close();

private:
    const TavFileOps& m_ops;
    int m_fd;
};

// Writes every byte, looping over partial writes; a write that makes no progress is a failure.
TavResult WriteAll(const TavFileOps& ops, int fd, std::span<const uint8_t> bytes);
// Makes the folder's entries (created, renamed, linked names) durable.
TavResult SyncFolder(const TavFileOps& ops, const std::string& folder);
// The path up to its last '/' ("/" for a file in the root, "." when there is no '/').
std::string FolderOf(const std::string& path);

} // namespace TAVLib
