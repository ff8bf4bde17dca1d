/*
 * Presents the start of a file as a writable block whose changes stay in memory, and writes or
 * compares large files piece by piece. The view reserves address space for the bytes and the room
 * together, maps the file privately over the start, and grows by moving its end within that
 * reserve. WriteOut passes over the block once, front to back, and on success leaves the view
 * unmapped. Descriptors belong to the caller and are not closed here.
 */
#include "image/PatchView.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace TAVLib {

namespace {

// What is written, or compared, at a time.
constexpr size_t kPiece = 8 << 20;

size_t PageRounded(size_t size)
{
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 gives 8192 and 4096 stays 4096.
    return (size + page - 1) / page * page;
}

bool ReadAt(int fd, size_t at, std::span<uint8_t> into)
{
    for (size_t done = 0; done < into.size();) {
        const ssize_t n = ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early, which fails the read just as an error does.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CTavPatchView::CTavPatchView(int fd, size_t size, size_t room)
{
    // Anonymous zeroed pages first, for the room; the file is mapped over their start.
    const size_t mapped = PageRounded(size + room);
    void* view = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (view == MAP_FAILED)
        return;
    // MAP_FIXED replaces the first pages in place, so the file and its room are contiguous. An
    // empty file skips this, as mmap refuses a zero length.
    if (size > 0 && ::mmap(view, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        ::munmap(view, mapped);
        return;
    }
    m_view = view;
    m_mapped = mapped;
    m_size = size;
    m_limit = size + room;
}

CTavPatchView::~CTavPatchView()
{
    if (m_view)
        ::munmap(m_view, m_mapped);
}

std::span<uint8_t> CTavPatchView::Bytes() { return {static_cast<uint8_t*>(m_view), m_size}; }

bool CTavPatchView::Grow(size_t by)
{
    // m_limit is never below m_size, so the subtraction cannot wrap.
    if (!m_view || by > m_limit - m_size)
        return false;
    // The room is zeroed, and nothing was written past the end before.
    m_size += by;
    return true;
}

TavResult CTavPatchView::WriteOut(const TavFileOps& ops, int fd)
{
    const std::span<uint8_t> bytes = Bytes();
    // Steps of 8 MiB keep each start on a page boundary, as madvise requires.
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        const size_t size = std::min(kPiece, bytes.size() - at);
        if (const TavResult result = WriteAll(ops, fd, bytes.subspan(at, size)); Failed(result))
            return result;
        // Written: the file's pages and our changed copies of them are no longer needed here.
        ::madvise(bytes.data() + at, size, MADV_DONTNEED);
    }
    ::munmap(m_view, m_mapped);
    // With a null view, Grow refuses and the destructor does not unmap again.
    m_view = nullptr;
    m_size = 0;
    return S_OK;
}

CTavFileMapping::CTavFileMapping(int fd, size_t size)
{
    void* view = size ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (view == MAP_FAILED)
        return;
    m_view = view;
    m_size = size;
}

CTavFileMapping::~CTavFileMapping()
{
    if (m_view)
        ::munmap(m_view, m_size);
}

bool SameFileRanges(int fd, size_t at, int otherFd, size_t otherAt, size_t size)
{
    std::vector<uint8_t> mine(std::min(kPiece, size)), theirs(mine.size());
    // A size of zero never enters the loop, so such ranges count as equal.
    for (size_t done = 0; done < size; done += mine.size()) {
        const size_t piece = std::min(mine.size(), size - done);
        const std::span<uint8_t> a(mine.data(), piece), b(theirs.data(), piece);
        if (!ReadAt(fd, at + done, a) || !ReadAt(otherFd, otherAt + done, b) || std::memcmp(a.data(), b.data(), piece) != 0)
            return false;
    }
    return true;
}

} // namespace TAVLib
