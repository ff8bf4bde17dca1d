#include "image/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace TAVLib {

CTavFileLock::~CTavFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TavResult CTavFileLock::Acquire(const std::string& path)
{
    for (;;) {
        // Without O_NONBLOCK, opening a FIFO planted under the image's name would hang.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return ResultFromErrno(errno);
        struct stat locked;
        struct stat named;
        int status;
        while ((status = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (status != 0 || ::fstat(fd, &locked) != 0 || ::stat(path.c_str(), &named) != 0) {
            const int error = errno;
            ::close(fd);
            return ResultFromErrno(error);
        }
        // The editor we waited for renamed a new file into place: lock that one instead.
        if (locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
        m_identity = TavFileIdentity::Of(locked);
        return S_OK;
    }
}

} // namespace TAVLib
