/*
 * Checks WriteBack on real files in a scratch folder, where each test starts from the same small
 * image with known content and mode. Failures are forced by replacing one entry of a TavFileOps
 * table, which WriteBack receives through its options, so the step that fails is chosen by the
 * test. Steps that change the user, raise signals, limit resources or hold a lock run in a forked
 * child, whose exit status carries the verdict back to the test process. Most checks come down to
 * the same state afterwards: the content under the image's name and no leftover name starting with
 * "TAV". The last tests cover CTavFileLock, alone and together with WriteBack.
 */
#include "image/TempFiles.h"
#include "image/WriteBack.h"

#include "image/FileLock.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TAVLib;

namespace {

const std::string kOldContent = "old image bytes";
// Must stay longer than kOldContent: the file size test sets the limit to the old 15 bytes and
// relies on these 44 bytes exceeding it.
const std::string kNewContent = "new image bytes, somewhat longer than before";

// The span only borrows the bytes, so the string has to outlive it. A temporary passed inside a
// WriteBack call is fine, as it lives until the whole expression ends.
std::span<const uint8_t> BytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

int FailMkostemp(char*, int) { errno = EACCES; return -1; }
// Reports no error and no progress. A loop that only retried until all bytes were written would
// never end here.
ssize_t WriteNothing(int, const void*, size_t) { return 0; }
ssize_t FailWrite(int, const void*, size_t) { errno = EIO; return -1; }
// Does write real data, but makes the caller continue after short counts: 58 bytes, for example,
// need at least 20 calls.
ssize_t WriteThreeBytesAtMost(int fd, const void* data, size_t size) { return ::write(fd, data, std::min<size_t>(size, 3)); }
int FailFsync(int) { errno = EIO; return -1; }
// Closes the descriptor for real so that none leaks in the test process, and sets errno last
// because the real close may change it.
int FailClose(int fd) { ::close(fd); errno = EIO; return -1; }
int FailFchmod(int, mode_t) { errno = EROFS; return -1; }
int FailFchown(int, uid_t, gid_t) { errno = EPERM; return -1; }
int FailRename(const char*, const char*) { errno = EBUSY; return -1; }
int FailLink(const char*, const char*) { errno = EIO; return -1; }
int FailMkdir(const char*, mode_t) { errno = EACCES; return -1; }

constexpr uid_t kNobody = 65534;

// Runs the step in a child process and returns its wait status; the step's return value is the
// child's exit status. With drop, a child of root first becomes the unprivileged user "nobody", so
// that access checks are real even when the tests run as root.
int RunInChild(const std::function<int()>& step, bool drop = false)
{
    const pid_t child = fork();
    if (child == 0) {
        // The group ids go first, since without root's user id the process could no longer change
        // them. Setting real, effective and saved ids leaves no way back to root. Exit status 100
        // keeps a failed drop apart from the 0 and 1 of the steps.
        if (drop && geteuid() == 0 && (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(100);
        // _exit skips the exit handlers and stream buffers inherited from the parent, so the child
        // cannot repeat the test program's own output or clean-up.
        _exit(step());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

class WriteBackTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The mode is set explicitly because the umask would otherwise decide it. 0640 also
        // differs from the 0600 that mkostemp gives a new file, so a replacement that forgot to
        // copy the mode is noticed.
        m_image = m_scratch.Write("photo.jpg", kOldContent);
        ASSERT_EQ(chmod(m_image.c_str(), 0640), 0);
    }

    // Looks only at names directly in the scratch folder, the one that holds the image.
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
        // Zeroed first, so a failed stat yields mode 0, which matches none of the expected modes.
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        struct stat info{};
        stat(m_image.c_str(), &info);
        return info.st_mode & 07777;
    }

    ScratchFolder m_scratch;
    std::string m_image;
    // WriteBack gets only a pointer to this table, so it is a member that lives as long as the
    // test. Tests overwrite single entries.
    TavFileOps m_ops = RealFileOps();
};

// breakOps is a plain function pointer, so the lambdas in the table must not capture anything.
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
    {"owner cannot be kept", [](TavFileOps& ops) { ops.fchown = FailFchown; }, false, ResultFromErrno(EPERM)},
    {"rename fails", [](TavFileOps& ops) { ops.rename = FailRename; }, false, ResultFromErrno(EBUSY)},
    {"rename fails after trashing", [](TavFileOps& ops) { ops.rename = FailRename; }, true, ResultFromErrno(EBUSY)},
    {"trash folder not creatable", [](TavFileOps& ops) { ops.mkdir = FailMkdir; }, true, ResultFromErrno(EACCES)},
    {"trash cannot take the file", [](TavFileOps& ops) { ops.link = FailLink; }, true, ResultFromErrno(EIO)},
};

TEST_F(WriteBackTest, EveryFailingStepLeavesTheImageAsItWasAndNoTemporaryFile)
{
    for (const FailureCase& failure : kFailureCases) {
        SCOPED_TRACE(failure.what);
        // Clears what an earlier row may have left, so that the trash checks below speak for this
        // row alone.
        std::filesystem::remove_all(m_scratch.HomeTrash());
        // A fresh table for each row keeps the breakages from adding up.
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

TEST_F(WriteBackTest, ReplacesContentKeepsModeAndLeavesNoTemporaryFile)
{
    const struct {
        const char* what;
        ssize_t (*write)(int, const void*, size_t);
    } writers[] = {{"whole writes", ::write}, {"partial writes", WriteThreeBytesAtMost}};
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        m_ops.write = writer.write;
        // The writer's name is part of the content, so the second round cannot pass on the bytes
        // the first one left behind.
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
    // User and group get different numbers so that swapping them would show. The ids need no
    // account on the machine.
    ASSERT_EQ(chown(m_image.c_str(), 1234, 5678), 0);
    ASSERT_EQ(WriteBack(m_image, BytesOf(kNewContent)), S_OK);
    struct stat info{};
    ASSERT_EQ(stat(m_image.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
}

TEST_F(WriteBackTest, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink)
{
    const std::string linkPath = m_scratch.Path() + "/link.jpg";
    // The target is relative and is resolved against the link's own folder, so WriteBack must find
    // photo.jpg there whatever the current directory is.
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
    // The expected path is canonical because the scratch folder itself may be reached through a
    // symbolic link.
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + std::filesystem::canonical(m_image).string() + "\n"));
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace

namespace {

TEST_F(WriteBackTest, FileTheUserMayNotWriteIsNotReplacedThoughTheFolderAllowsIt)
{
    // Renaming over a file needs write permission on the folder only, so with 0777 the system
    // itself would let the replacement through. The EACCES expected below must therefore come from
    // a check of the file's own permission.
    ASSERT_EQ(chmod(m_scratch.Path().c_str(), 0777), 0);
    struct Case {
        const char* what;
        mode_t mode;
        bool givenAway;
    };
    // Another owner's file can only be made (and the refusal only be shown) when the tests run as root.
    std::vector<Case> cases = {{"read-only file of the user's own", 0444, false}};
    if (geteuid() == 0)
        cases.push_back({"another owner's file", 0644, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(m_image.c_str(), c.mode), 0);
        // As root the child will run as kNobody, so the user's own file is given to that id, with
        // mode 0444 denying it the write. The other case belongs to id 0 with mode 0644, which
        // leaves kNobody read access only.
        if (geteuid() == 0) {
            const uid_t owner = c.givenAway ? 0 : kNobody;
            ASSERT_EQ(chown(m_image.c_str(), owner, owner), 0);
        }
        const std::string image = m_image;
        const int status = RunInChild(
            [&] { return WriteBack(image, BytesOf(kNewContent)) == ResultFromErrno(EACCES) ? 0 : 1; }, true);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadWholeFile(m_image), kOldContent);
        EXPECT_EQ(ImageMode(), c.mode);
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(WriteBackTest, RootStillReplacesAReadOnlyFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may write a read-only file";
    ASSERT_EQ(chmod(m_image.c_str(), 0444), 0);
    ASSERT_EQ(WriteBack(m_image, BytesOf(kNewContent)), S_OK);
    EXPECT_EQ(ReadWholeFile(m_image), kNewContent);
    EXPECT_EQ(ImageMode(), 0444u);
}

TEST_F(WriteBackTest, ExchangeFileReplacesALinkPlantedInItsPlaceInsteadOfWritingThroughIt)
{
    const std::string victim = m_scratch.Write("victim.txt", "keep me");
    const std::string exchange = m_scratch.Path() + "/photo.jpg.xml";
    ASSERT_EQ(symlink(victim.c_str(), exchange.c_str()), 0);
    // With followLinks off the name itself is replaced: the link disappears and a regular file
    // takes its place, while the file it pointed to keeps its text.
    ASSERT_EQ(WriteBack(exchange, BytesOf(kNewContent), {.createMissing = true, .followLinks = false}), S_OK);
    EXPECT_FALSE(std::filesystem::is_symlink(exchange));
    EXPECT_EQ(ReadWholeFile(exchange), kNewContent);
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
}

// Each change alters something besides the timestamps, so detection does not hang on clock
// resolution: appending takes the file from 15 to 22 bytes, and the rename brings in another file
// of 6 bytes.
TEST_F(WriteBackTest, FileChangedByAnotherProgramSinceLoadingIsNotReplaced)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
        TavResult expected;
    } changes[] = {
        {"rewritten in place", [](const std::string& path) { std::ofstream(path, std::ios::app) << " edited"; },
         TAV_E_FILE_CHANGED},
        {"replaced by another file",
         [](const std::string& path) {
             const std::string other = path + ".new";
             // The temporary stream is closed at the end of the statement, so the text is in the
             // file before the rename.
             std::ofstream(other) << "edited";
             std::filesystem::rename(other, path);
         },
         TAV_E_FILE_CHANGED},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }, ResultFromErrno(ENOENT)},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        // Restores the content before the identity is taken, so each case starts from a file that
        // matches its own identity.
        std::ofstream(m_image, std::ios::trunc) << kOldContent;
        struct stat loaded{};
        ASSERT_EQ(stat(m_image.c_str(), &loaded), 0);
        change.change(m_image);
        const std::string afterChange = ReadWholeFile(m_image);
        EXPECT_EQ(WriteBack(m_image, BytesOf(kNewContent), {.unchangedSince = TavFileIdentity::Of(loaded)}),
                  change.expected);
        EXPECT_EQ(ReadWholeFile(m_image), afterChange);
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(WriteBackTest, UnchangedFileSinceLoadingIsReplaced)
{
    struct stat loaded{};
    ASSERT_EQ(stat(m_image.c_str(), &loaded), 0);
    ASSERT_EQ(WriteBack(m_image, BytesOf(kNewContent), {.unchangedSince = TavFileIdentity::Of(loaded)}), S_OK);
    EXPECT_EQ(ReadWholeFile(m_image), kNewContent);
}

// Stands in for fsync, the moment when the temporary file exists and the image has not been
// replaced yet. raise returns only after a handler has run.
int RaiseTerminate(int) { return ::raise(SIGTERM); }

TEST_F(WriteBackTest, TerminationDuringAWriteRemovesTheTemporaryFile)
{
    const std::string image = m_image;
    const int status = RunInChild([&] {
        // Installed in the child only, so the test process keeps its own signal handling. The
        // handler must remove the file and still let SIGTERM end the process: returning normally
        // would give exit status 0 and fail the WIFSIGNALED check.
        InstallWriteBackSignalHandlers();
        TavFileOps ops = RealFileOps();
        ops.fsync = RaiseTerminate;
        WriteBack(image, BytesOf(kNewContent), {.fileOps = &ops});
        return 0;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(ReadWholeFile(m_image), kOldContent);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(WriteBackTest, ExceedingTheFileSizeLimitFailsCleanlyInsteadOfKillingTheProcess)
{
    const std::string image = m_image;
    const int status = RunInChild([&] {
        InstallWriteBackSignalHandlers();
        // Crossing this limit raises SIGXFSZ, which kills a process by default. With the handlers
        // installed, write fails with EFBIG instead. The limit cannot be raised again without
        // privilege, which is one more reason to set it in a child.
        const rlimit limit{kOldContent.size(), kOldContent.size()};
        setrlimit(RLIMIT_FSIZE, &limit);
        return WriteBack(image, BytesOf(kNewContent)) == ResultFromErrno(EFBIG) ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadWholeFile(m_image), kOldContent);
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace

namespace {

TEST_F(WriteBackTest, EditLockKeepsOthersOutUntilReleased)
{
    const std::string image = m_image;
    // flock belongs to the open file description, which fork shares. The child therefore opens the
    // file anew, as an unrelated process would, and exits with 0 when it is locked out.
    const auto lockedElsewhere = [&] {
        return RunInChild([&] {
            const int fd = open(image.c_str(), O_RDONLY);
            return flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1;
        });
    };
    {
        CTavFileLock lock;
        ASSERT_EQ(lock.Acquire(m_image), S_OK);
        EXPECT_EQ(WEXITSTATUS(lockedElsewhere()), 0);
    }
    EXPECT_EQ(WEXITSTATUS(lockedElsewhere()), 1);
}

TEST_F(WriteBackTest, EditorWaitingForTheLockGetsTheFileTheFirstEditorWrote)
{
    // The first editor is a child, so that this process shares none of its lock.
    const std::string image = m_image;
    // The pipe orders the two editors: the byte is sent only once the child holds the lock, so the
    // parent's Acquire cannot come first.
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t first = fork();
    if (first == 0) {
        CTavFileLock lock;
        if (Failed(lock.Acquire(image)) || write(locked[1], "x", 1) != 1)
            _exit(2);
        // Gives the second editor time to open the old file and wait; the outcome is the same if not.
        usleep(200000);
        // _exit runs no destructors, so the lock is held through the whole WriteBack and is
        // released by the kernel when the process ends.
        _exit(WriteBack(image, BytesOf(kNewContent), {.unchangedSince = lock.GetIdentity()}) == S_OK ? 0 : 1);
    }
    char byte;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    CTavFileLock second;
    // The replacement puts a new file under the name, so a lock obtained on the old file would
    // guard nothing that can still be reached. Comparing GetIdentity with a fresh stat below
    // proves that the lock is on the new one.
    ASSERT_EQ(second.Acquire(m_image), S_OK);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat now{};
    ASSERT_EQ(stat(m_image.c_str(), &now), 0);
    EXPECT_TRUE(second.GetIdentity() == TavFileIdentity::Of(now));
    EXPECT_EQ(ReadWholeFile(m_image), kNewContent);
    close(locked[0]);
    close(locked[1]);
}

} // namespace
