// A file's bytes as a block that a patch can change and grow, without reading the file into memory:
// a private copy-on-write mapping, so that only the pages a patch writes take memory of their own
// and a TIFF of hundreds of megabytes is saved in a few.
#pragma once

#include "image/FileOps.h"
#include "image/TiffPatch.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace TAVLib {

class CTavPatchView final : public ITavPatchBlock {
public:
    // The first size bytes of the open file, with room to grow by up to room bytes; nothing
    // reaches the file.
    CTavPatchView(int fd, size_t size, size_t room);
    CTavPatchView(const CTavPatchView&) = delete;
    CTavPatchView& operator=(const CTavPatchView&) = delete;
    ~CTavPatchView();

    bool IsMapped() const { return m_view != nullptr; }
    std::span<uint8_t> Bytes() override;
    bool Grow(size_t by) override;
    // Writes the block to the descriptor piece by piece, handing each piece's pages back once it is
    // written; the view is empty afterwards.
    TavResult WriteOut(const TavFileOps& ops, int fd);

private:
    void* m_view = nullptr;
    size_t m_mapped = 0;
    size_t m_size = 0;
    size_t m_limit = 0;
};

// A file's bytes mapped for reading, such as a save just written, to be checked without a copy.
class CTavFileMapping {
public:
    CTavFileMapping(int fd, size_t size);
    CTavFileMapping(const CTavFileMapping&) = delete;
    CTavFileMapping& operator=(const CTavFileMapping&) = delete;
    ~CTavFileMapping();

    bool IsMapped() const { return m_view != nullptr; }
    std::span<const uint8_t> Bytes() const { return {static_cast<const uint8_t*>(m_view), m_size}; }

private:
    void* m_view = nullptr;
    size_t m_size = 0;
};

// Whether two ranges of open files hold the same bytes, read a piece at a time rather than mapped,
// so that comparing the pictures of two large files takes no memory to speak of.
bool SameFileRanges(int fd, size_t at, int otherFd, size_t otherAt, size_t size);

} // namespace TAVLib
