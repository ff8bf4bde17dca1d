#include "image/WriteBack.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace TAVLib;

namespace {

const std::string kOldContent = "old image bytes";
const std::string kNewContent = "new image bytes, somewhat longer than before";

std::span<const uint8_t> BytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

int FailMkostemp(char*, int) { errno = EACCES; return -1; }
ssize_t WriteNothing(int, const void*, size_t) { return 0; }
ssize_t FailWrite(int, const void*, size_t) { errno = EIO; return -1; }
ssize_t WriteThreeBytesAtMost(int fd, const void* data, size_t size) { return ::write(fd, data, std::min<size_t>(size, 3)); }
int FailFsync(int) { errno = EIO; return -1; }
int FailClose(int fd) { ::close(fd); errno = EIO; return -1; }
int FailFchmod(int, mode_t) { errno = EROFS; return -1; }
int FailRename(const char*, const char*) { errno = EBUSY; return -1; }
int FailLink(const char*, const char*) { errno = EIO; return -1; }
int FailMkdir(const char*, mode_t) { errno = EACCES; return -1; }

class WriteBackTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_image = m_scratch.Write("photo.jpg", kOldContent);
        ASSERT_EQ(chmod(m_image.c_str(), 0640), 0);
    }

    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> temps;
        for (const std::string& name : NamesIn(m_scratch.Path())) {
            if (name.starts_with("TAV"))
                temps.push_back(name);
        }
        return temps;
    }

    mode_t ImageMode() const
    {
        struct stat info{};
        stat(m_image.c_str(), &info);
        return info.st_mode & 07777;
    }

    ScratchFolder m_scratch;
    std::string m_image;
    TavFileOps m_ops = RealFileOps();
};

struct FailureCase {
    const char* what;
    void (*breakOps)(TavFileOps&);
    bool recycle;
    TavResult expected;
};

const FailureCase kFailureCases[] = {
    {"temporary file not creatable", [](TavFileOps& ops) { ops.mkostemp = FailMkostemp; }, false, ResultFromErrno(EACCES)},
    {"write makes no progress", [](TavFileOps& ops) { ops.write = WriteNothing; }, false, ResultFromErrno(ENOSPC)},
    {"write error", [](TavFileOps& ops) { ops.write = FailWrite; }, false, ResultFromErrno(EIO)},
    {"fsync fails", [](TavFileOps& ops) { ops.fsync = FailFsync; }, false, ResultFromErrno(EIO)},
    {"close reports a late error", [](TavFileOps& ops) { ops.close = FailClose; }, false, ResultFromErrno(EIO)},
    {"mode cannot be set", [](TavFileOps& ops) { ops.fchmod = FailFchmod; }, false, ResultFromErrno(EROFS)},
    {"rename fails", [](TavFileOps& ops) { ops.rename = FailRename; }, false, ResultFromErrno(EBUSY)},
    {"rename fails after trashing", [](TavFileOps& ops) { ops.rename = FailRename; }, true, ResultFromErrno(EBUSY)},
    {"trash folder not creatable", [](TavFileOps& ops) { ops.mkdir = FailMkdir; }, true, ResultFromErrno(EACCES)},
    {"trash cannot take the file", [](TavFileOps& ops) { ops.link = FailLink; }, true, ResultFromErrno(EIO)},
};

TEST_F(WriteBackTest, EveryFailingStepLeavesTheImageAsItWasAndNoTemporaryFile)
{
    for (const FailureCase& failure : kFailureCases) {
        SCOPED_TRACE(failure.what);
        std::filesystem::remove_all(m_scratch.HomeTrash());
        TavFileOps ops = RealFileOps();
        failure.breakOps(ops);
        TavWriteBackOptions options{.recycleReplacedFile = failure.recycle, .fileOps = &ops};

        EXPECT_EQ(WriteBack(m_image, BytesOf(kNewContent), options), failure.expected);
        EXPECT_EQ(ReadWholeFile(m_image), kOldContent);
        EXPECT_EQ(ImageMode(), 0640u);
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_TRUE(NamesIn(m_scratch.HomeTrash() + "/files").empty());
        EXPECT_TRUE(NamesIn(m_scratch.HomeTrash() + "/info").empty());
    }
}

TEST_F(WriteBackTest, RefusedVerificationLeavesTheImageAsItWas)
{
    TavWriteBackOptions options{.recycleReplacedFile = true,
                                .verify = [](const std::string&) { return TAV_E_METADATA_WRITE; }};
    EXPECT_EQ(WriteBack(m_image, BytesOf(kNewContent), options), TAV_E_METADATA_WRITE);
    EXPECT_EQ(ReadWholeFile(m_image), kOldContent);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(NamesIn(m_scratch.HomeTrash() + "/files").empty());
}

TEST_F(WriteBackTest, ReplacesContentKeepsModeAndLeavesNoTemporaryFile)
{
    const struct {
        const char* what;
        ssize_t (*write)(int, const void*, size_t);
    } writers[] = {{"whole writes", ::write}, {"partial writes", WriteThreeBytesAtMost}};
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        m_ops.write = writer.write;
        ASSERT_EQ(WriteBack(m_image, BytesOf(kNewContent + writer.what), {.fileOps = &m_ops}), S_OK);
        EXPECT_EQ(ReadWholeFile(m_image), kNewContent + writer.what);
        EXPECT_EQ(ImageMode(), 0640u);
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(WriteBackTest, KeepsOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file away needs root";
    ASSERT_EQ(chown(m_image.c_str(), 1234, 5678), 0);
    ASSERT_EQ(WriteBack(m_image, BytesOf(kNewContent)), S_OK);
    struct stat info{};
    ASSERT_EQ(stat(m_image.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
}

TEST_F(WriteBackTest, VerifySeesTheFinishedTemporaryFileBesideTheImage)
{
    std::string seenPath;
    std::string seenContent;
    TavWriteBackOptions options{.verify = [&](const std::string& tempPath) {
        seenPath = tempPath;
        seenContent = ReadWholeFile(tempPath);
        return S_OK;
    }};
    ASSERT_EQ(WriteBack(m_image, BytesOf(kNewContent), options), S_OK);
    EXPECT_EQ(std::filesystem::path(seenPath).parent_path(), std::filesystem::canonical(m_scratch.Path()));
    EXPECT_TRUE(std::filesystem::path(seenPath).filename().string().starts_with("TAV"));
    EXPECT_EQ(seenContent, kNewContent);
}

TEST_F(WriteBackTest, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink)
{
    const std::string linkPath = m_scratch.Path() + "/link.jpg";
    ASSERT_EQ(symlink("photo.jpg", linkPath.c_str()), 0);
    ASSERT_EQ(WriteBack(linkPath, BytesOf(kNewContent)), S_OK);
    EXPECT_TRUE(std::filesystem::is_symlink(linkPath));
    EXPECT_EQ(ReadWholeFile(m_image), kNewContent);
}

TEST_F(WriteBackTest, MissingImageIsAnErrorAndCreatesNothing)
{
    const std::string missing = m_scratch.Path() + "/missing.jpg";
    EXPECT_EQ(WriteBack(missing, BytesOf(kNewContent)), ResultFromErrno(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(WriteBackTest, RecyclingPutsTheOldContentIntoTheTrash)
{
    ASSERT_EQ(WriteBack(m_image, BytesOf(kNewContent), {.recycleReplacedFile = true}), S_OK);
    EXPECT_EQ(ReadWholeFile(m_image), kNewContent);
    EXPECT_EQ(ReadWholeFile(m_scratch.HomeTrash() + "/files/photo.jpg"), kOldContent);
    const std::string info = ReadWholeFile(m_scratch.HomeTrash() + "/info/photo.jpg.trashinfo");
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + std::filesystem::canonical(m_image).string() + "\n"));
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace
