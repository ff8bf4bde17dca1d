// Byte-stream adapters: a bounds-checked cursor over memory, a whole file mapped into memory,
// and a file written (or read) sequentially. Sizes and positions are 32-bit.
#pragma once

#include "core/TavObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace TAVLib {

// Open flags.
inline constexpr int32_t TavIoRead = 1;
inline constexpr int32_t TavIoWrite = 2;

// Seek origins; any other origin goes to the start.
inline constexpr int TavSeekBegin = 0;
inline constexpr int TavSeekCurrent = 1;
inline constexpr int TavSeekEnd = 2;

// SubRange arguments meaning "at the position" and "up to the end".
inline constexpr uint32_t TavIoAtPosition = UINT32_MAX;
inline constexpr uint32_t TavIoToEnd = UINT32_MAX;

class CTavBaseIo {
public:
    CTavBaseIo() = default;
    CTavBaseIo(const CTavBaseIo&) = delete;
    CTavBaseIo& operator=(const CTavBaseIo&) = delete;
    virtual ~CTavBaseIo() = default;

    virtual TavResult Open(int32_t flags) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// A cursor over a block that it does not own. Accesses beyond the block return
// TAV_E_IO_OUTOFRANGE and change nothing; none of them allocates.
class CTavMemIo : public CTavBaseIo {
public:
    CTavMemIo() = default;
    CTavMemIo(void* data, uint32_t size) : m_data(static_cast<uint8_t*>(data)), m_size(size), m_writable(true) {}
    // A read-only block: writes into it fail with the EBADF code.
    CTavMemIo(const void* data, uint32_t size) : m_data(static_cast<uint8_t*>(const_cast<void*>(data))), m_size(size) {}

    TavResult Open(int32_t flags) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }

    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetPosition() const { return m_position; }
    TavResult SetPosition(uint32_t position);
    TavResult Seek(int64_t offset, int origin);

    TavResult ReadByte(uint8_t& out, bool advance);
    TavResult ReadShort(uint16_t& out, int byteOrder, bool advance);
    TavResult ReadLong(uint32_t& out, int byteOrder, bool advance);
    TavResult ReadBytes(void* buffer, uint32_t count, bool advance);
    TavResult WriteByte(uint8_t value, bool advance);
    TavResult WriteShort(uint16_t value, int byteOrder, bool advance);
    TavResult WriteLong(uint32_t value, int byteOrder, bool advance);
    TavResult WriteBytes(const void* source, uint32_t count, bool advance);
    // The address of the position when count bytes are available there, else nullptr.
    const uint8_t* GetPointer(uint32_t count, bool advance);

    // Opens target, which must be closed, as a view of length bytes at offset with this adapter's flags.
    TavResult SubRange(CTavMemIo& target, uint32_t offset, uint32_t length) const;

protected:
    void SetBlock(uint8_t* data, uint32_t size, bool writable);

private:
    bool Fits(uint32_t count) const { return uint64_t(m_position) + count <= m_size; }
    TavResult Write(const uint8_t* source, uint32_t count, bool advance);
    TavResult Read(uint8_t* out, uint32_t count, bool advance);

    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    int32_t m_flags = 0;
    bool m_open = false;
    bool m_writable = false;
};

// Files up to this size are read into memory: cheaper than mapping and unmapping them, which costs
// every thread of a batch a flush of its address translations. Larger ones are mapped privately, so
// that only the parts the engine looks at are loaded.
inline constexpr size_t kMemFileReadLimit = 1 << 20;

// Zero bytes kept readable past the end of a file's block: the engine's parsers run string functions
// from a field's start, and a hostile file can place an unterminated or empty field at its very end.
inline constexpr size_t kMemFileZeroTail = 64;

// A whole file in memory, read or mapped (see kMemFileReadLimit) and followed by kMemFileZeroTail
// zero bytes; its bytes never reach the file.
// Opening for writing, or a missing, empty, non-regular or 4 GiB file, fails with an errno code
// and leaves the adapter closed.
class CTavMemFileIo : public CTavMemIo {
public:
    CTavMemFileIo() = default;
    explicit CTavMemFileIo(std::string_view path) { SetPath(path); }
    ~CTavMemFileIo() override;

    // A path without '/' is taken relative to the current directory.
    void SetPath(std::string_view path);

    TavResult Open(int32_t flags) override;
    void Close() override;

    const std::string& GetPath() const { return m_path; }
    std::string GetFileName() const;
    std::string GetFileLocation() const;
    std::string GetFileExtension() const;

    // The size and UTC times (100-ns units since 1601-01-01) of the open file, else of the file at
    // the path, which needs no read access; 0 when unknown.
    uint64_t GetFileSize() const;
    uint64_t GetCreationTime() const;
    uint64_t GetLastAccessTime() const;
    uint64_t GetLastWriteTime() const;
    // The file as it was when opened, so a writer can tell whether another program changed it since.
    const struct stat& GetOpenedStatus() const { return m_openedStatus; }
    // The open file itself, for reading it without going through the block.
    int GetDescriptor() const { return m_file; }
    // Hands the loaded pages of a mapped file back to the system, for a holder that no longer needs
    // them at hand; they are read from the file again when next touched, losing any change made in
    // this process.
    void ReleaseResidentPages();

private:
    bool StatusOf(unsigned int wanted, struct statx& info) const;
    TavResult MapWholeFile();
    TavResult ReadWholeFile(size_t size);
    void Unmap();

    std::string m_path;
    int m_file = -1;
    std::unique_ptr<uint8_t[]> m_copy;
    void* m_view = nullptr;
    size_t m_viewSize = 0;
    struct stat m_openedStatus {};
};

// A file written, or read, sequentially.
class CTavStreamFileIo : public CTavBaseIo {
public:
    explicit CTavStreamFileIo(std::string_view path) : m_path(path) {}
    ~CTavStreamFileIo() override;

    // TavIoWrite creates or replaces the file; otherwise an existing file is opened for reading.
    TavResult Open(int32_t flags) override;
    void Close() override;
    bool IsOpen() const override { return m_file >= 0; }

    TavResult WriteByte(uint8_t value);
    TavResult WriteShort(uint16_t value, int byteOrder);
    TavResult WriteLong(uint32_t value, int byteOrder);
    // Writes all count bytes or returns the errno code of the failing write.
    TavResult WriteBytes(const void* data, uint32_t count);
    // Forces the written bytes to the storage device.
    TavResult Sync();

private:
    std::string m_path;
    int m_file = -1;
};

// Closes an adapter, when it is open, at the end of a scope.
class CTavIoCloser {
public:
    explicit CTavIoCloser(CTavBaseIo* io) : m_io(io) {}
    CTavIoCloser(const CTavIoCloser&) = delete;
    CTavIoCloser& operator=(const CTavIoCloser&) = delete;
    ~CTavIoCloser()
    {
        if (m_io && m_io->IsOpen())
            m_io->Close();
    }

private:
    CTavBaseIo* m_io;
};

// Puts a memory adapter back at its position at the end of a scope.
class CTavIoStateSaver {
public:
    explicit CTavIoStateSaver(CTavMemIo* io) : m_io(io), m_position(io ? io->GetPosition() : 0) {}
    CTavIoStateSaver(const CTavIoStateSaver&) = delete;
    CTavIoStateSaver& operator=(const CTavIoStateSaver&) = delete;
    ~CTavIoStateSaver()
    {
        if (m_io)
            m_io->SetPosition(m_position);
    }

private:
    CTavMemIo* m_io;
    uint32_t m_position;
};

} // namespace TAVLib
