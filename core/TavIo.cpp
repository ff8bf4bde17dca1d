/*
 * Every typed read or write on a memory block funnels into one private Read or Write, where a
 * single range check guards the copy and the cursor moves only on success. The mapped-file adapter
 * builds on this: its Open loads the file, hands the bytes over as a block and then runs the
 * memory adapter's Open, and any failed step is undone through Close. The stream adapter keeps no
 * block and sends its bytes straight to a descriptor, sharing only the byte-order encoders. System
 * failures come back as result codes made from errno.
 */
#include "core/TavIo.h"

#include "core/TavVar.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TAVLib {

namespace {

// errno as a result code; a failed call that left errno at 0 must still read as a failure.
TavResult SystemError() { return ResultFromErrno(errno != 0 ? errno : EIO); }

// Any byteOrder other than TavBigEndian is treated as little-endian, here and in the three helpers
// that follow. The cast keeps the low eight bits, so 0x1234 becomes 12 34 in big-endian order and
// 34 12 otherwise.
void EncodeShort(uint8_t* bytes, uint16_t value, int byteOrder)
{
    bytes[0] = static_cast<uint8_t>(byteOrder == TavBigEndian ? value >> 8 : value);
    bytes[1] = static_cast<uint8_t>(byteOrder == TavBigEndian ? value : value >> 8);
}

void EncodeLong(uint8_t* bytes, uint32_t value, int byteOrder)
{
    // For 0x11223344 the first byte is taken with a shift of 24 in big-endian order, giving 0x11,
    // and with a shift of 0 otherwise, giving 0x44.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (byteOrder == TavBigEndian ? 24 - 8 * i : 8 * i));
}

uint16_t DecodeShort(const uint8_t* bytes, int byteOrder)
{
    return byteOrder == TavBigEndian ? uint16_t(bytes[0] << 8 | bytes[1]) : uint16_t(bytes[1] << 8 | bytes[0]);
}

uint32_t DecodeLong(const uint8_t* bytes, int byteOrder)
{
    uint32_t value = 0;
    // Each byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or more
    // moved up by 24 would run into the sign bit.
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[i]) << (byteOrder == TavBigEndian ? 24 - 8 * i : 8 * i);
    return value;
}

// Only regular files of 1 byte to 4 GiB - 1 fit a 32-bit block.
int UnmappableReason(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode) || info.st_size == 0)
        return EINVAL;
    if (static_cast<uint64_t>(info.st_size) > UINT32_MAX)
        return EFBIG;
    return 0;
}

// Moves the origin from 1970 to 1601, then counts in 100-ns units: 1 second and 500 ns gives
// 11,644,473,601 * 10,000,000 + 5. Times before 1601 cannot be expressed unsigned and give 0,
// which callers read as unknown.
uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds)
{
    constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    if (seconds < -kSecondsFrom1601To1970)
        return 0;
    return static_cast<uint64_t>(seconds + kSecondsFrom1601To1970) * 10'000'000u + static_cast<uint64_t>(nanoseconds / 100);
}

} // namespace

// Needs a non-empty block set beforehand, and always starts at position 0.
TavResult CTavMemIo::Open(int32_t flags)
{
    if (m_open)
        return TAV_E_IO_ALREADYOPEN;
    if (!m_data || m_size == 0)
        return TAV_E_IO_NOBUFFER;
    m_flags = flags;
    m_position = 0;
    m_open = true;
    return S_OK;
}

// The block is forgotten along with the open state, so another Open returns TAV_E_IO_NOBUFFER
// until a new block is set. The memory itself is not freed here, because the adapter only borrows
// it.
void CTavMemIo::Close()
{
    SetBlock(nullptr, 0, false);
    m_open = false;
}

void CTavMemIo::SetBlock(uint8_t* data, uint32_t size, bool writable)
{
    m_data = data;
    m_size = size;
    m_writable = writable;
    m_position = 0;
}

TavResult CTavMemIo::SetPosition(uint32_t position)
{
    // A position equal to the size is allowed: it is the end, where only accesses of zero bytes
    // still fit.
    if (position > m_size)
        return TAV_E_IO_OUTOFRANGE;
    m_position = position;
    return S_OK;
}

// The target must lie between 0 and the size, both included. With position 10 in a block of 100, a
// seek from the current position takes offsets from -10 to 90; anything else leaves the position
// alone.
TavResult CTavMemIo::Seek(int64_t offset, int origin)
{
    int64_t base = 0;
    if (origin == TavSeekCurrent)
        base = m_position;
    else if (origin == TavSeekEnd)
        base = m_size;
    else if (origin != TavSeekBegin)
        offset = 0;
    // Compared this way round so that no sum can overflow.
    if (offset < -base || offset > int64_t(m_size) - base)
        return TAV_E_IO_OUTOFRANGE;
    m_position = static_cast<uint32_t>(base + offset);
    return S_OK;
}

// With advance false this is a peek: the bytes are copied and the next access sees them again.
TavResult CTavMemIo::Read(uint8_t* out, uint32_t count, bool advance)
{
    if (!Fits(count))
        return TAV_E_IO_OUTOFRANGE;
    // A zero count skips memcpy, which must not be given null pointers even for no bytes.
    if (count > 0)
        std::memcpy(out, m_data + m_position, count);
    if (advance)
        m_position += count;
    return S_OK;
}

TavResult CTavMemIo::Write(const uint8_t* source, uint32_t count, bool advance)
{
    // Range comes before permission, so a write past the end of a read-only block reports
    // TAV_E_IO_OUTOFRANGE, not EBADF.
    if (!Fits(count))
        return TAV_E_IO_OUTOFRANGE;
    if (!m_writable)
        return ResultFromErrno(EBADF);
    if (count > 0)
        std::memcpy(m_data + m_position, source, count);
    if (advance)
        m_position += count;
    return S_OK;
}

TavResult CTavMemIo::ReadByte(uint8_t& out, bool advance) { return Read(&out, 1, advance); }

TavResult CTavMemIo::ReadShort(uint16_t& out, int byteOrder, bool advance)
{
    uint8_t bytes[2];
    // The bytes land in a local buffer first, so a failed read leaves the caller's value
    // unchanged.
    const TavResult result = Read(bytes, sizeof bytes, advance);
    if (Succeeded(result))
        out = DecodeShort(bytes, byteOrder);
    return result;
}

TavResult CTavMemIo::ReadLong(uint32_t& out, int byteOrder, bool advance)
{
    uint8_t bytes[4];
    const TavResult result = Read(bytes, sizeof bytes, advance);
    if (Succeeded(result))
        out = DecodeLong(bytes, byteOrder);
    return result;
}

TavResult CTavMemIo::ReadBytes(void* buffer, uint32_t count, bool advance)
{
    return Read(static_cast<uint8_t*>(buffer), count, advance);
}

TavResult CTavMemIo::WriteByte(uint8_t value, bool advance) { return Write(&value, 1, advance); }

TavResult CTavMemIo::WriteShort(uint16_t value, int byteOrder, bool advance)
{
    uint8_t bytes[2];
    EncodeShort(bytes, value, byteOrder);
    return Write(bytes, sizeof bytes, advance);
}

TavResult CTavMemIo::WriteLong(uint32_t value, int byteOrder, bool advance)
{
    uint8_t bytes[4];
    EncodeLong(bytes, value, byteOrder);
    return Write(bytes, sizeof bytes, advance);
}

TavResult CTavMemIo::WriteBytes(const void* source, uint32_t count, bool advance)
{
    return Write(static_cast<const uint8_t*>(source), count, advance);
}

// Hands out the block's own memory without copying, so the pointer is good only as long as the
// block is.
const uint8_t* CTavMemIo::GetPointer(uint32_t count, bool advance)
{
    if (!m_data || !Fits(count))
        return nullptr;
    const uint8_t* pointer = m_data + m_position;
    if (advance)
        m_position += count;
    return pointer;
}

// The view shares this block's memory and write permission, so it must not be used after the
// memory is released. At position 20 of a 100-byte block, TavIoAtPosition with TavIoToEnd gives 80
// bytes. A length of 0 passes the range checks but then fails in Open as an empty block.
TavResult CTavMemIo::SubRange(CTavMemIo& target, uint32_t offset, uint32_t length) const
{
    const uint32_t start = offset == TavIoAtPosition ? m_position : offset;
    if (start >= m_size)
        return TAV_E_IO_OUTOFRANGE;
    const uint32_t available = m_size - start;
    const uint32_t span = length == TavIoToEnd ? available : length;
    if (span > available)
        return TAV_E_IO_OUTOFRANGE;
    // Re-pointing an open view would strand its position beyond the new block.
    if (target.IsOpen())
        return TAV_E_IO_ALREADYOPEN;
    target.SetBlock(m_data + start, span, m_writable);
    return target.Open(m_flags);
}

CTavMemFileIo::~CTavMemFileIo() { Unmap(); }

// A bare name is fixed to the directory current at this moment, so a later change of directory
// does not redirect it. Trailing slashes are stripped before one is added, so in the root
// directory "a.jpg" becomes "/a.jpg".
void CTavMemFileIo::SetPath(std::string_view path)
{
    if (path.find('/') != std::string_view::npos) {
        m_path = path;
        return;
    }
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    while (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    // Without a current directory the name stays relative, as open() would take it anyway.
    m_path = error ? std::string(path) : directory + '/' + std::string(path);
}

TavResult CTavMemFileIo::Open(int32_t flags)
{
    if (IsOpen())
        return TAV_E_IO_ALREADYOPEN;
    // Images are rewritten through a separate output file, never through the mapping.
    if (flags & TavIoWrite)
        return ResultFromErrno(EINVAL);
    TavResult result = MapWholeFile();
    if (Succeeded(result))
        result = CTavMemIo::Open(flags);
    // Loading can fail with the descriptor or the mapping already held; Close releases whatever
    // was acquired.
    if (Failed(result))
        Close();
    return result;
}

TavResult CTavMemFileIo::MapWholeFile()
{
    // Non-blocking so that a FIFO is refused below instead of hanging the open.
    m_file = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_file < 0)
        return SystemError();
    struct stat info {};
    if (::fstat(m_file, &info) != 0)
        return SystemError();
    if (S_ISREG(info.st_mode) && info.st_size == 0)
        return TAV_E_IO_EMPTYFILE;
    if (const int reason = UnmappableReason(info))
        return ResultFromErrno(reason);
    const auto size = static_cast<size_t>(info.st_size);
    // Taken from the descriptor before any content is loaded, so changes made during or after
    // loading can be noticed against it.
    m_openedStatus = info;
    if (size <= kMemFileReadLimit)
        return ReadWholeFile(size);
    // Zeroed pages first, so that the slack stays readable when the file ends on a page boundary.
    void* view = ::mmap(nullptr, size + kMemFileZeroTail, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (view == MAP_FAILED)
        return SystemError();
    // Recorded before the file is laid over it, so that if the second mmap fails, Unmap still
    // frees the whole reservation.
    m_view = view;
    m_viewSize = size + kMemFileZeroTail;
    // Copy-on-write: the metadata engine rewrites some formats in place in the block it was given;
    // those writes must stay in this process and never reach the file.
    if (::mmap(view, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, m_file, 0) == MAP_FAILED)
        return SystemError();
    // The pages are writable for code holding the pointer, but the adapter's own write methods are
    // refused.
    SetBlock(static_cast<uint8_t*>(view), static_cast<uint32_t>(size), false);
    return S_OK;
}

TavResult CTavMemFileIo::ReadWholeFile(size_t size)
{
    m_copy.reset(new uint8_t[size + kMemFileZeroTail]);
    // Only the tail is cleared; the rest is filled by the loop below, or the load fails.
    std::memset(m_copy.get() + size, 0, kMemFileZeroTail);
    // pread may return fewer bytes than asked, so the loop continues from what has arrived. The
    // explicit offset leaves the descriptor's own file position unmoved.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pread(m_file, m_copy.get() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SystemError();
        // Shorter than it was a moment ago: another program is rewriting it.
        if (n == 0)
            return ResultFromErrno(EIO);
        done += static_cast<size_t>(n);
    }
    SetBlock(m_copy.get(), static_cast<uint32_t>(size), false);
    return S_OK;
}

void CTavMemFileIo::ReleaseResidentPages()
{
    // Small files were copied to the heap and have no view, so nothing happens for them. The range
    // covers the file's bytes, without the zero tail's length.
    if (m_view)
        ::madvise(m_view, GetSize(), MADV_DONTNEED);
}

// Resets each field after releasing it, so it can run after a partial load, or again from the
// destructor after Close.
void CTavMemFileIo::Unmap()
{
    if (m_view)
        ::munmap(m_view, m_viewSize);
    m_view = nullptr;
    m_viewSize = 0;
    m_copy.reset();
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
}

void CTavMemFileIo::Close()
{
    Unmap();
    CTavMemIo::Close();
}

std::string CTavMemFileIo::GetFileName() const
{
    const size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::string CTavMemFileIo::GetFileLocation() const
{
    const size_t slash = m_path.rfind('/');
    // The slash is kept, so location followed by file name gives the path back.
    return slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1);
}

std::string CTavMemFileIo::GetFileExtension() const
{
    const size_t dot = m_path.rfind('.');
    return dot == std::string::npos ? std::string() : m_path.substr(dot + 1);
}

bool CTavMemFileIo::StatusOf(unsigned int wanted, struct statx& info) const
{
    // With an open file the empty path and AT_EMPTY_PATH query the descriptor itself, so the
    // answer stays with that file even if the path now names another one.
    const int failed = m_file >= 0 ? ::statx(m_file, "", AT_EMPTY_PATH, wanted, &info)
                                   : ::statx(AT_FDCWD, m_path.c_str(), 0, wanted, &info);
    // statx can succeed without supplying every field, for instance a creation time the file
    // system does not keep, so the returned mask is checked too.
    return !failed && (info.stx_mask & wanted) == wanted;
}

uint64_t CTavMemFileIo::GetFileSize() const
{
    // The size at opening, which matches the loaded block even if the file has grown or shrunk
    // since.
    if (m_file >= 0)
        return static_cast<uint64_t>(m_openedStatus.st_size);
    struct statx info {};
    return StatusOf(STATX_SIZE, info) ? info.stx_size : 0;
}

uint64_t CTavMemFileIo::GetCreationTime() const
{
    struct statx info {};
    return StatusOf(STATX_BTIME, info) ? ToFileTime(info.stx_btime.tv_sec, info.stx_btime.tv_nsec) : 0;
}

uint64_t CTavMemFileIo::GetLastAccessTime() const
{
    struct statx info {};
    return StatusOf(STATX_ATIME, info) ? ToFileTime(info.stx_atime.tv_sec, info.stx_atime.tv_nsec) : 0;
}

uint64_t CTavMemFileIo::GetLastWriteTime() const
{
    struct statx info {};
    return StatusOf(STATX_MTIME, info) ? ToFileTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec) : 0;
}

CTavStreamFileIo::~CTavStreamFileIo() { Close(); }

TavResult CTavStreamFileIo::Open(int32_t flags)
{
    // A second open would leak the first descriptor.
    if (IsOpen())
        return TAV_E_IO_ALREADYOPEN;
    // TavIoWrite wins when combined with TavIoRead: the descriptor is then write-only and existing
    // content is cut to nothing at once.
    m_file = flags & TavIoWrite ? ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                                : ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    return m_file < 0 ? SystemError() : S_OK;
}

void CTavStreamFileIo::Close()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
}

TavResult CTavStreamFileIo::WriteByte(uint8_t value) { return WriteBytes(&value, 1); }

TavResult CTavStreamFileIo::WriteShort(uint16_t value, int byteOrder)
{
    uint8_t bytes[2];
    EncodeShort(bytes, value, byteOrder);
    return WriteBytes(bytes, sizeof bytes);
}

TavResult CTavStreamFileIo::WriteLong(uint32_t value, int byteOrder)
{
    uint8_t bytes[4];
    EncodeLong(bytes, value, byteOrder);
    return WriteBytes(bytes, sizeof bytes);
}

// The system may accept only part of the data, so the pointer and count move on by what was taken:
// 100 bytes with 60 accepted leaves 40 for the next round. After an error, earlier parts may
// already be in the file.
TavResult CTavStreamFileIo::WriteBytes(const void* data, uint32_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        const ssize_t written = ::write(m_file, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return SystemError();
        // A write that takes nothing would loop for ever.
        if (written == 0)
            return ResultFromErrno(EIO);
        bytes += written;
        count -= static_cast<uint32_t>(written);
    }
    return S_OK;
}

// Must be called while the file is open. Close returns no result, so a delayed write error can be
// learned here but not there.
TavResult CTavStreamFileIo::Sync() { return ::fsync(m_file) == 0 ? S_OK : SystemError(); }

} // namespace TAVLib
