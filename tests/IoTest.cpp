/*
 * Exercises three adapters that offer byte access through TavResult codes: one over a block in
 * memory, one that presents a whole file as such a block, and one that writes a file in sequence.
 * The memory tests share a fixture of ten known bytes, so an expected value can be read off the
 * position it came from. The file tests share a fixture that gives a test its own directory, in
 * which they create files, open an adapter on the path and compare results with the bytes on disk.
 * An adapter has to be opened before use. Refused calls are checked twice over, for their result
 * code and for the state they must leave unchanged.
 */
#include "core/TavIo.h"
#include "core/TavVar.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace TAVLib;
namespace fs = std::filesystem;

namespace {

// Ten bytes 0..9 behind a memory adapter.
class TenByteBlock : public testing::Test {
protected:
    // Opening with TavIoRead does not make the block read-only. Tests on this fixture write
    // successfully, because the adapter was built from a non-const pointer;
    // ReadOnlyBlockRefusesWrites covers the const one.
    void SetUp() override { ASSERT_EQ(io.Open(TavIoRead), S_OK); }

    // Each byte equals its index, so a value read at position 6 starts with 6. It must stay
    // declared before io, which takes its address during construction. GoogleTest builds a new
    // fixture for each test, so writes do not carry over.
    std::array<uint8_t, 10> bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Refers to bytes without owning them: tests that write through io see the change in the
    // array.
    CTavMemIo io{bytes.data(), 10};
};

// One seek from start. When result is an error, position repeats start, since a refused seek must
// not move.
struct SeekCase {
    uint32_t start;
    int64_t offset;
    int origin;
    TavResult result;
    uint32_t position;
};

// Adds the parameter through WithParamInterface, because TenByteBlock already derives from
// testing::Test.
class MemIoSeek : public TenByteBlock, public testing::WithParamInterface<SeekCase> {};

} // namespace

TEST_P(MemIoSeek, MovesInsideTheBlockOnly)
{
    // The start is set with SetPosition, so a failure there stops the case before Seek is judged.
    const SeekCase& c = GetParam();
    ASSERT_EQ(io.SetPosition(c.start), S_OK);
    EXPECT_EQ(io.Seek(c.offset, c.origin), c.result);
    EXPECT_EQ(io.GetPosition(), c.position);
}

// The target is origin plus offset and must lie in 0..10, the end itself included: from the end,
// -1 gives 10 - 1 = 9, and from 8, -9 gives -1 and is refused. Origin 7 is expected to succeed and
// land on 0 for both offsets tried. The INT64_MAX row guards the addition itself, as 4 + INT64_MAX
// does not fit in int64_t.
INSTANTIATE_TEST_SUITE_P(Cases, MemIoSeek,
                         testing::Values(SeekCase{3, 10, TavSeekBegin, S_OK, 10},
                                         SeekCase{3, 11, TavSeekBegin, TAV_E_IO_OUTOFRANGE, 3},
                                         SeekCase{3, -1, TavSeekBegin, TAV_E_IO_OUTOFRANGE, 3},
                                         SeekCase{0, -1, TavSeekEnd, S_OK, 9},
                                         SeekCase{0, 1, TavSeekEnd, TAV_E_IO_OUTOFRANGE, 0},
                                         SeekCase{5, 0, 7, S_OK, 0},
                                         SeekCase{5, 4, 7, S_OK, 0},
                                         SeekCase{8, -8, TavSeekCurrent, S_OK, 0},
                                         SeekCase{8, -9, TavSeekCurrent, TAV_E_IO_OUTOFRANGE, 8},
                                         SeekCase{8, 3, TavSeekCurrent, TAV_E_IO_OUTOFRANGE, 8},
                                         // Wraps to 3 in 32 bits: must still be refused.
                                         SeekCase{0, (int64_t(1) << 32) + 3, TavSeekCurrent, TAV_E_IO_OUTOFRANGE, 0},
                                         SeekCase{4, INT64_MAX, TavSeekCurrent, TAV_E_IO_OUTOFRANGE, 4},
                                         SeekCase{4, INT64_MIN, TavSeekEnd, TAV_E_IO_OUTOFRANGE, 4}));

TEST_F(TenByteBlock, SetPositionAllowsTheEndButNotBeyond)
{
    // Position 10 is one past the last byte, a valid place to stand though nothing can be read
    // there. The refused 11 leaves the position at 10.
    EXPECT_EQ(io.SetPosition(10), S_OK);
    EXPECT_EQ(io.SetPosition(11), TAV_E_IO_OUTOFRANGE);
    EXPECT_EQ(io.GetPosition(), 10u);
}

TEST_F(TenByteBlock, ReadLongNeedsFourBytesAndAdvancesOnRequest)
{
    // A marker value: it shows that a failed read leaves the output variable untouched.
    uint32_t value = 0xDEADBEEF;
    // Two bytes remain at 8 and a long needs four, so the read fails whole and does not advance,
    // even though advancing was requested.
    io.SetPosition(8);
    EXPECT_EQ(io.ReadLong(value, TavLittleEndian, true), TAV_E_IO_OUTOFRANGE);
    EXPECT_EQ(value, 0xDEADBEEFu);
    EXPECT_EQ(io.GetPosition(), 8u);

    // Exactly four bytes remain at 6. The first read leaves the position alone, so the second
    // reads 6, 7, 8, 9 again, which is 0x09080706 with the lowest byte first, and ends at 10.
    io.SetPosition(6);
    EXPECT_EQ(io.ReadLong(value, TavLittleEndian, false), S_OK);
    EXPECT_EQ(io.GetPosition(), 6u);
    EXPECT_EQ(io.ReadLong(value, TavLittleEndian, true), S_OK);
    EXPECT_EQ(value, 0x09080706u);
    EXPECT_EQ(io.GetPosition(), 10u);
}

TEST_F(TenByteBlock, ReadsBothByteOrders)
{
    uint16_t shortValue = 0;
    uint32_t longValue = 0;
    // The reads up to ReadByte pass false for advancing, so they all start at position 1. Bytes 1
    // and 2 give 0x0102 in big-endian order and 0x0201 in little-endian order.
    io.SetPosition(1);
    EXPECT_EQ(io.ReadShort(shortValue, TavBigEndian, false), S_OK);
    EXPECT_EQ(shortValue, 0x0102);
    EXPECT_EQ(io.ReadShort(shortValue, TavLittleEndian, false), S_OK);
    EXPECT_EQ(shortValue, 0x0201);
    EXPECT_EQ(io.ReadLong(longValue, TavBigEndian, false), S_OK);
    EXPECT_EQ(longValue, 0x01020304u);
    uint8_t byte = 0;
    EXPECT_EQ(io.ReadByte(byte, true), S_OK);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(io.GetPosition(), 2u);
}

TEST_F(TenByteBlock, WritesInsideTheBlockOnly)
{
    // Three bytes remain at 7. The long is refused before it stores anything, so byte 7 keeps its
    // value, and the short and the byte then fill the three exactly.
    io.SetPosition(7);
    EXPECT_EQ(io.WriteLong(0xAABBCCDD, TavBigEndian, true), TAV_E_IO_OUTOFRANGE);
    EXPECT_EQ(bytes[7], 7);
    EXPECT_EQ(io.WriteShort(0xAABB, TavBigEndian, true), S_OK);
    EXPECT_EQ(io.WriteByte(0xCC, true), S_OK);
    EXPECT_EQ(io.GetPosition(), 10u);
    EXPECT_EQ(bytes[7], 0xAA);
    EXPECT_EQ(bytes[8], 0xBB);
    EXPECT_EQ(bytes[9], 0xCC);
    // The position is now 10, the end, where even one byte does not fit. Not asking to advance
    // makes no difference to the range check.
    EXPECT_EQ(io.WriteByte(0, false), TAV_E_IO_OUTOFRANGE);
}

TEST_F(TenByteBlock, CopiesBlocksOfBytes)
{
    std::array<uint8_t, 4> buffer{};
    // Four bytes remain at 6, so a request for five is refused. The read of four does not advance,
    // which is why the write below lands on bytes 6 and 7 and ends at 8.
    io.SetPosition(6);
    EXPECT_EQ(io.ReadBytes(buffer.data(), 5, true), TAV_E_IO_OUTOFRANGE);
    EXPECT_EQ(io.ReadBytes(buffer.data(), 4, false), S_OK);
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{6, 7, 8, 9}));
    const std::array<uint8_t, 2> source{0xEE, 0xFF};
    EXPECT_EQ(io.WriteBytes(source.data(), 2, true), S_OK);
    EXPECT_EQ(bytes[6], 0xEE);
    EXPECT_EQ(bytes[7], 0xFF);
    EXPECT_EQ(io.GetPosition(), 8u);
}

TEST(MemIo, ReadOnlyBlockRefusesWrites)
{
    // The const array selects read-only access. The write would fit in the four bytes, so its
    // EBADF comes from the missing write access and not from the range.
    const std::array<uint8_t, 4> bytes{1, 2, 3, 4};
    CTavMemIo io(bytes.data(), 4);
    ASSERT_EQ(io.Open(TavIoRead), S_OK);
    EXPECT_EQ(io.WriteLong(0, TavLittleEndian, true), ResultFromErrno(EBADF));
    EXPECT_EQ(io.GetPosition(), 0u);
    uint32_t value = 0;
    EXPECT_EQ(io.ReadLong(value, TavLittleEndian, false), S_OK);
    EXPECT_EQ(value, 0x04030201u);
}

TEST_F(TenByteBlock, GetPointerNeedsTheBytesAvailable)
{
    io.SetPosition(7);
    // Asking for four bytes at 7 would reach past the end, so no pointer is returned and the
    // position stays put. The next call relies on that to find byte 7.
    EXPECT_EQ(io.GetPointer(4, true), nullptr);
    // The pointer leads into the caller's own block, not to a copy, and the advance moves past the
    // bytes handed out.
    EXPECT_EQ(io.GetPointer(3, true), bytes.data() + 7);
    EXPECT_EQ(io.GetPosition(), 10u);
}

TEST_F(TenByteBlock, OpeningTwiceIsRefused)
{
    EXPECT_EQ(io.Open(TavIoRead), TAV_E_IO_ALREADYOPEN);
    EXPECT_TRUE(io.IsOpen());
}

TEST_F(TenByteBlock, CloseForgetsTheBlock)
{
    io.SetPosition(4);
    // Close drops the pointer and the size along with the position, so a later Open has nothing to
    // work on. CTavMemFileIo differs: it keeps its path and can be opened again.
    io.Close();
    EXPECT_FALSE(io.IsOpen());
    EXPECT_EQ(io.GetData(), nullptr);
    EXPECT_EQ(io.GetSize(), 0u);
    EXPECT_EQ(io.GetPosition(), 0u);
    EXPECT_EQ(io.Open(TavIoRead), TAV_E_IO_NOBUFFER);
}

TEST(MemIo, OpenNeedsABlock)
{
    uint8_t byte = 0;
    // A missing block and a block of length zero are refused alike; one byte is the smallest that
    // opens.
    EXPECT_EQ(CTavMemIo().Open(TavIoRead), TAV_E_IO_NOBUFFER);
    EXPECT_EQ(CTavMemIo(&byte, 0).Open(TavIoRead), TAV_E_IO_NOBUFFER);
    EXPECT_EQ(CTavMemIo(&byte, 1).Open(TavIoRead), S_OK);
}

namespace {

// A requested range and the view expected from it. For a refused range, start and size are not
// checked.
struct SubRangeCase {
    uint32_t offset;
    uint32_t length;
    TavResult result;
    uint32_t start;
    uint32_t size;
};

class MemIoSubRange : public TenByteBlock, public testing::WithParamInterface<SubRangeCase> {};

} // namespace

TEST_P(MemIoSubRange, ViewsPartOfTheBlock)
{
    const SubRangeCase& c = GetParam();
    // Moves away from 0 so that TavIoAtPosition can be told apart from an offset of 0.
    io.SetPosition(4);
    CTavMemIo view;
    EXPECT_EQ(io.SubRange(view, c.offset, c.length), c.result);
    // A refused range must leave the view closed, not half set up.
    EXPECT_EQ(view.IsOpen(), c.result == S_OK);
    if (c.result == S_OK) {
        EXPECT_EQ(view.GetData(), bytes.data() + c.start);
        EXPECT_EQ(view.GetSize(), c.size);
        // The view counts positions from its own first byte, whatever position the source has.
        EXPECT_EQ(view.GetPosition(), 0u);
    }
}

// With the source at 4, TavIoToEnd yields 10 - 4 = 6 bytes, and asking for 7 is refused. Offset 10
// is out of range even for zero bytes, though SetPosition accepts it. Length 0 at a valid offset
// gives the no-buffer result instead, as an empty block cannot be opened.
INSTANTIATE_TEST_SUITE_P(Cases, MemIoSubRange,
                         testing::Values(SubRangeCase{TavIoAtPosition, TavIoToEnd, S_OK, 4, 6},
                                         SubRangeCase{TavIoAtPosition, 6, S_OK, 4, 6},
                                         SubRangeCase{TavIoAtPosition, 7, TAV_E_IO_OUTOFRANGE, 0, 0},
                                         SubRangeCase{2, 8, S_OK, 2, 8},
                                         SubRangeCase{2, 9, TAV_E_IO_OUTOFRANGE, 0, 0},
                                         SubRangeCase{9, TavIoToEnd, S_OK, 9, 1},
                                         SubRangeCase{10, TavIoToEnd, TAV_E_IO_OUTOFRANGE, 0, 0},
                                         SubRangeCase{10, 0, TAV_E_IO_OUTOFRANGE, 0, 0},
                                         SubRangeCase{3, 0, TAV_E_IO_NOBUFFER, 0, 0}));

TEST_F(TenByteBlock, SubRangeLeavesAnOpenTargetAlone)
{
    std::array<uint8_t, 3> other{};
    CTavMemIo target(other.data(), 3);
    ASSERT_EQ(target.Open(TavIoRead), S_OK);
    // A position other than 0 reveals whether the refused call reset the target.
    target.SetPosition(3);
    EXPECT_EQ(io.SubRange(target, 0, 1), TAV_E_IO_ALREADYOPEN);
    EXPECT_EQ(target.GetData(), other.data());
    EXPECT_EQ(target.GetPosition(), 3u);
}

TEST(MemIo, SubRangeOfReadOnlyBlockIsReadOnly)
{
    const std::array<uint8_t, 4> bytes{};
    CTavMemIo io(bytes.data(), 4);
    io.Open(TavIoRead);
    CTavMemIo view;
    // The view takes over the source's lack of write access. The write is in range, so only that
    // can refuse it.
    ASSERT_EQ(io.SubRange(view, 1, 2), S_OK);
    EXPECT_EQ(view.WriteByte(1, false), ResultFromErrno(EBADF));
}

TEST_F(TenByteBlock, StateSaverRestoresThePosition)
{
    io.SetPosition(3);
    {
        // The position is captured here and put back when the scope ends, undoing the move to 9.
        CTavIoStateSaver saver(&io);
        io.SetPosition(9);
    }
    EXPECT_EQ(io.GetPosition(), 3u);
    // A null adapter must be accepted both on construction and on destruction.
    CTavIoStateSaver nothing(nullptr);
}

TEST_F(TenByteBlock, CloserClosesAnOpenAdapter)
{
    {
        // Closes the adapter when the scope ends; nothing in the scope calls Close.
        CTavIoCloser closer(&io);
    }
    EXPECT_FALSE(io.IsOpen());
    CTavIoCloser nothing(nullptr);
}

namespace {

// A private directory under the system's temporary folder, removed with its contents.
class TempDir : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // finished name is read back from it.
        std::string pattern = (fs::temp_directory_path() / "tavio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        // Assigned only after success. GoogleTest runs TearDown even when SetUp fails, and dir is
        // then still empty.
        dir = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::string PathOf(const char* name) const { return (dir / name).string(); }

    std::string MakeFile(const char* name, std::string_view content) const
    {
        const std::string path = PathOf(name);
        // The temporary stream is destroyed at the end of this statement, so the content is
        // flushed and the file closed before a test opens the path.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators skip no white space, so the bytes come back unaltered. A file
        // that cannot be opened gives an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

using MemFileIo = TempDir;
using StreamFileIo = TempDir;

} // namespace

TEST_F(MemFileIo, MapsTheWholeFile)
{
    CTavMemFileIo io(MakeFile("a.jpg", "hello"));
    ASSERT_EQ(io.Open(TavIoRead), S_OK);
    EXPECT_TRUE(io.IsOpen());
    ASSERT_EQ(io.GetSize(), 5u);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(io.GetData()), 5), "hello");
    EXPECT_EQ(io.Open(TavIoRead), TAV_E_IO_ALREADYOPEN);

    io.Close();
    EXPECT_FALSE(io.IsOpen());
    EXPECT_EQ(io.GetData(), nullptr);
    // The path outlives Close, so the same adapter can open the file again.
    EXPECT_EQ(io.Open(TavIoRead), S_OK);
}

TEST_F(MemFileIo, SmallFilesAreReadAndLargerOnesMappedWithTheSameBytes)
{
    // The sizes lie on both sides of the limit, so both ways of loading are compared with the same
    // expectations.
    for (const size_t size : {size_t{1}, kMemFileReadLimit, kMemFileReadLimit + 1}) {
        std::string content(size, '\0');
        // i * 7 alone repeats every 256 bytes. Adding i / 4096 shifts the pattern from one
        // 4096-byte stretch to the next: byte 0 is 0 and byte 4096 is 1, so misplaced stretches
        // show up.
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 7 + i / 4096);
        const std::string path = MakeFile("a.jpg", content);
        CTavMemFileIo io(path);
        ASSERT_EQ(io.Open(TavIoRead), S_OK) << size;
        ASSERT_EQ(io.GetSize(), size);
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(io.GetData()), size), content) << size;
    }
}

TEST_F(MemFileIo, ReadAndMappedBlocksAreFollowedByZeroBytes)
{
    // A mapped size on a page boundary has no page tail of its own.
    for (const size_t size : {size_t{74}, kMemFileReadLimit, 2 * kMemFileReadLimit}) {
        // The file is filled with 0xff so that zeros found after it cannot be its own content.
        CTavMemFileIo io(MakeFile("a.crw", std::string(size, '\xff')));
        ASSERT_EQ(io.Open(TavIoRead), S_OK) << size;
        // Looks past GetSize on purpose: kMemFileZeroTail bytes after the content must be readable
        // and zero.
        const std::string_view tail(reinterpret_cast<const char*>(io.GetData()) + size, kMemFileZeroTail);
        EXPECT_EQ(tail, std::string(kMemFileZeroTail, '\0')) << size;
    }
}

TEST_F(MemFileIo, MappedBytesCannotBeWritten)
{
    const std::string path = MakeFile("a.jpg", "hello");
    CTavMemFileIo io(path);
    ASSERT_EQ(io.Open(TavIoRead), S_OK);
    EXPECT_EQ(io.WriteByte('j', false), ResultFromErrno(EBADF));
    io.Close();
    EXPECT_EQ(ReadFile(path), "hello");
}

TEST_F(MemFileIo, RefusesFilesThatCannotBeMapped)
{
    MakeFile("empty", "");
    MakeFile("content", "abc");
    fs::create_directory(dir / "folder");
    // Nothing writes to this fifo, so an ordinary blocking open for reading would wait forever.
    // The case expects EINVAL at once.
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        int32_t flags;
        TavResult result;
    } cases[] = {
        {"missing", TavIoRead, ResultFromErrno(ENOENT)},
        {"empty", TavIoRead, TAV_E_IO_EMPTYFILE},
        {"folder", TavIoRead, ResultFromErrno(EISDIR)},
        {"fifo", TavIoRead, ResultFromErrno(EINVAL)},
        {"content", TavIoRead | TavIoWrite, ResultFromErrno(EINVAL)},
    };
    for (const auto& c : cases) {
        CTavMemFileIo io(PathOf(c.name));
        EXPECT_EQ(io.Open(c.flags), c.result) << c.name;
        EXPECT_FALSE(io.IsOpen()) << c.name;
        EXPECT_EQ(io.GetData(), nullptr) << c.name;
    }
    // A failed open must not create the file.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(MemFileIo, RefusesFilesOfFourGibibytes)
{
    const std::string path = PathOf("huge");
    {
        std::ofstream create(path);
    }
    // Extends the empty file to 2^32 bytes without writing data. That is one more than a uint32_t
    // can hold, and cut to 32 bits it would become 0.
    if (truncate(path.c_str(), off_t(1) << 32) != 0)
        GTEST_SKIP() << "no sparse 4 GiB file here: " << std::strerror(errno);
    CTavMemFileIo io(path);
    EXPECT_EQ(io.Open(TavIoRead), ResultFromErrno(EFBIG));
    EXPECT_FALSE(io.IsOpen());
    EXPECT_EQ(io.GetSize(), 0u);
}

TEST_F(MemFileIo, ReportsTheFileTimes)
{
    const std::string path = MakeFile("dated", "x");
    // Mapping counts as an access; an access time after the change time (here in 2096) is kept under relatime.
    const timespec times[2] = {{4'000'000'000, 500}, {1'500'000'000, 123'456'789}};
    // The first entry is the access time and the second the modification time.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    CTavMemFileIo io(path);
    // Before the open they are the file's at the path, which needs no read access.
    for (const bool opened : {false, true}) {
        if (opened) {
            ASSERT_EQ(io.Open(TavIoRead), S_OK);
        }
        EXPECT_EQ(io.GetFileSize(), 1u);
        // Times are counts of 100 ns since 1601, which is 11,644,473,600 s before the Unix epoch.
        // (4,000,000,000 + 11,644,473,600) * 10,000,000 plus 500 / 100 gives this value; the write
        // time drops the last 89 of its 123,456,789 ns.
        EXPECT_EQ(io.GetLastAccessTime(), 156'444'736'000'000'005u);
        EXPECT_EQ(io.GetLastWriteTime(), 131'444'736'001'234'567u);
        // Not every file system records a birth time; when it does, it is this century's.
        const uint64_t created = io.GetCreationTime();
        constexpr uint64_t kYear2001 = 126'227'808'000'000'000u;
        EXPECT_TRUE(created == 0 || created > kYear2001) << created;
    }
    // A file that does not exist reports time 0 instead of an error.
    EXPECT_EQ(CTavMemFileIo(path + ".missing").GetLastWriteTime(), 0u);
}

TEST(MemFileIoPath, BareNameGoesUnderTheCurrentDirectory)
{
    const std::string current = fs::current_path().string();
    // Only a slash counts as a separator. A name without one gets the current directory in front,
    // even if it holds backslashes or a colon, while a relative path with a slash is kept as
    // given.
    const struct {
        const char* given;
        std::string expected;
    } cases[] = {
        {"a.jpg", current + "/a.jpg"},
        {"C:\\img\\a.jpg", current + "/C:\\img\\a.jpg"},
        {"/img/a.jpg", "/img/a.jpg"},
        {"img/a.jpg", "img/a.jpg"},
        {"./a.jpg", "./a.jpg"},
    };
    for (const auto& c : cases) {
        CTavMemFileIo io;
        io.SetPath(c.given);
        EXPECT_EQ(io.GetPath(), c.expected) << c.given;
    }
}

TEST(MemFileIoPath, SplitsNameLocationAndExtension)
{
    // The location keeps its trailing slash, so location and name joined give the path back. A
    // path that ends in a slash has an empty name.
    const struct {
        const char* path;
        const char* name;
        const char* location;
        const char* extension;
    } cases[] = {
        {"/img/a.b.jpg", "a.b.jpg", "/img/", "jpg"},
        {"/img/noext", "noext", "/img/", ""},
        {"/img/a:b\\c.tif", "a:b\\c.tif", "/img/", "tif"},
        {"/photos.d/raw", "raw", "/photos.d/", "d/raw"},
        {"/img/", "", "/img/", ""},
    };
    for (const auto& c : cases) {
        CTavMemFileIo io(c.path);
        EXPECT_EQ(io.GetFileName(), c.name) << c.path;
        EXPECT_EQ(io.GetFileLocation(), c.location) << c.path;
        EXPECT_EQ(io.GetFileExtension(), c.extension) << c.path;
    }
}

TEST_F(StreamFileIo, WritesTypedValuesInOrder)
{
    // The old content is longer than the 16 bytes written, so any of it surviving the open would
    // show at the end.
    const std::string path = MakeFile("out.bin", "old content that must go");
    {
        CTavStreamFileIo io(path);
        ASSERT_EQ(io.Open(TavIoWrite), S_OK);
        EXPECT_EQ(io.WriteByte(0xAB), S_OK);
        EXPECT_EQ(io.WriteShort(0x1234, TavBigEndian), S_OK);
        EXPECT_EQ(io.WriteShort(0x1234, TavLittleEndian), S_OK);
        EXPECT_EQ(io.WriteLong(0x01020304, TavBigEndian), S_OK);
        EXPECT_EQ(io.WriteLong(0x01020304, TavLittleEndian), S_OK);
        EXPECT_EQ(io.WriteBytes("xyz", 3), S_OK);
        EXPECT_EQ(io.Sync(), S_OK);
    }
    // The sizes add up to 1 + 2 + 2 + 4 + 4 + 3 = 16, with nothing inserted between values for
    // alignment.
    EXPECT_EQ(ReadFile(path), std::string("\xAB\x12\x34\x34\x12\x01\x02\x03\x04\x04\x03\x02\x01xyz", 16));
}

TEST_F(StreamFileIo, WritesLargeBlocksWhole)
{
    const std::string path = PathOf("big.bin");
    // 3 << 20 is 3,145,728 bytes. The system may accept fewer bytes than a single write asks for,
    // so WriteBytes must return success only once the whole block is out.
    std::string block(3 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7);
    CTavStreamFileIo io(path);
    ASSERT_EQ(io.Open(TavIoWrite), S_OK);
    ASSERT_EQ(io.WriteBytes(block.data(), static_cast<uint32_t>(block.size())), S_OK);
    io.Close();
    EXPECT_EQ(ReadFile(path), block);
}

TEST_F(StreamFileIo, ReturnsTheSystemErrorOfFailedCalls)
{
    CTavStreamFileIo missing(PathOf("missing"));
    EXPECT_EQ(missing.Open(TavIoRead), ResultFromErrno(ENOENT));
    EXPECT_FALSE(missing.IsOpen());
    // After a failed open, writing and syncing report EBADF, as for a descriptor that is not open.
    EXPECT_EQ(missing.WriteBytes("a", 1), ResultFromErrno(EBADF));
    EXPECT_EQ(missing.Sync(), ResultFromErrno(EBADF));

    // Opening for writing creates a missing file, as WritesLargeBlocksWhole relies on, but not
    // missing directories.
    CTavStreamFileIo noFolder(PathOf("no/such/file"));
    EXPECT_EQ(noFolder.Open(TavIoWrite), ResultFromErrno(ENOENT));

    CTavStreamFileIo reader(MakeFile("in.bin", "abc"));
    ASSERT_EQ(reader.Open(TavIoRead), S_OK);
    EXPECT_EQ(reader.WriteByte(1), ResultFromErrno(EBADF));
    // A second open is refused even with a different mode, and before the first one is closed.
    EXPECT_EQ(reader.Open(TavIoWrite), TAV_E_IO_ALREADYOPEN);
}

TEST(StreamFileIoDevice, ReportsAFullDevice)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not available";
    CTavStreamFileIo io("/dev/full");
    ASSERT_EQ(io.Open(TavIoWrite), S_OK);
    // This device opens normally and fails on writing. The error has to come from WriteBytes
    // itself, not later from Sync or Close.
    EXPECT_EQ(io.WriteBytes("abc", 3), ResultFromErrno(ENOSPC));
}
