/*
 * Reads a regular file into a string in chunks of up to 64 KB, stopping one byte past the limit so
 * that the caller can tell an oversized file from one that just fits.
 */
#include "exchange/ExchangeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TAVLib {

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit, bool followLinks)
{
    // Non-blocking so that a FIFO cannot hang the open; regular files ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    struct stat info;
    bool read = ::fstat(fd, &info) == 0;
    if (read && !S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        read = false;
    }
    if (read)
        bytes.clear();
    char chunk[65536];
    while (read && bytes.size() <= limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        read = n >= 0;
        if (n <= 0)
            break;
        // With a limit of 10 and 8 bytes held, at most 3 more are taken, giving 11.
        bytes.append(chunk, std::min<size_t>(static_cast<size_t>(n), limit + 1 - bytes.size()));
    }
    const int readError = errno;
    ::close(fd);
    // Restored because close may overwrite the errno that the caller reads.
    errno = readError;
    return read;
}

} // namespace TAVLib
