#include "exchange/ExchangeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TAVLib {

namespace {

size_t LongestRunWithout(std::string_view bytes, std::string_view separators)
{
    size_t longest = 0;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = std::min(bytes.find_first_of(separators, start), bytes.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

} // namespace

size_t LongestCsvValue(std::string_view bytes) { return LongestRunWithout(bytes, "\r\n"); }

size_t LongestXmlValue(std::string_view bytes) { return LongestRunWithout(bytes, "<>"); }

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit, bool followLinks)
{
    // Non-blocking so that a FIFO cannot hang the open; regular files ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    struct stat info;
    bool read = ::fstat(fd, &info) == 0;
    if (read && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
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
        bytes.append(chunk, std::min<size_t>(static_cast<size_t>(n), limit + 1 - bytes.size()));
    }
    const int readError = errno;
    ::close(fd);
    errno = readError;
    return read;
}

} // namespace TAVLib
