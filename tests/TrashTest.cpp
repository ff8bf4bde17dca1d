/*
 * Puts files into the trash and checks both halves of an entry, the file under files and its
 * record under info. The fixture works with a home trash in a scratch folder and gives each test
 * its own table of file operations, in which a test replaces link, stat or mkdir to act out a
 * second file system or a failing call. The replaced stat and mkdir read one global path, so
 * gFakeMountPoint must be set before AddToTrash is called. Adding leaves the source where it is:
 * the entry is a hard link to it, or a copy when linking reports another device.
 */
#include "image/Trash.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace TAVLib;

namespace {

TEST(TrashPath, EscapesEverythingButUnreservedCharactersAndSlashes)
{
    // Escaping works on bytes, so the two UTF-8 bytes of an accented letter become %C3%A9. The
    // percent sign is escaped too, since "100%25" would otherwise be ambiguous when read back.
    const struct {
        const char* path;
        const char* escaped;
    } cases[] = {
        {"/home/ann/photo.jpg", "/home/ann/photo.jpg"},
        {"/home/ann/my photo.jpg", "/home/ann/my%20photo.jpg"},
        {"/home/ann/100%.jpg", "/home/ann/100%25.jpg"},
        {"/a#b?c&d=e+f.jpg", "/a%23b%3Fc%26d%3De%2Bf.jpg"},
        {"/caf\xC3\xA9.jpg", "/caf%C3%A9.jpg"},
        {"/x-y_z.(1)!~*'", "/x-y_z.(1)!~*'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeTrashPath(c.path), c.escaped) << c.path;
}

// Pretends that everything below one folder is a separately mounted file system.
std::string gFakeMountPoint;

// The added slash keeps a neighbour such as /volume2 from counting as below /volume. With an empty
// mount point every absolute path would count as below it.
bool IsBelowFakeMount(std::string_view path)
{
    return path == gFakeMountPoint || path.starts_with(gFakeMountPoint + "/");
}

int StatWithFakeMount(const char* path, struct stat* info)
{
    const int result = ::stat(path, info);
    // Everything below the folder gets the same changed device number, so those paths agree with
    // each other and differ from the rest. A failed stat leaves nothing to change.
    if (result == 0 && IsBelowFakeMount(path))
        ++info->st_dev;
    return result;
}

// Acts like a volume whose top the user may not write to, while folders elsewhere are still
// created.
int MkdirRefusedOnFakeMount(const char* path, mode_t mode)
{
    if (IsBelowFakeMount(path)) {
        errno = EACCES;
        return -1;
    }
    return ::mkdir(path, mode);
}

// EXDEV says that a hard link cannot cross file systems, and AddToTrash answers it with a copy.
int LinkAcrossDevices(const char*, const char*) { errno = EXDEV; return -1; }
// EIO is a plain failure that a copy would not get around, so AddToTrash has to report it.
int FailLink(const char*, const char*) { errno = EIO; return -1; }

class TrashTest : public testing::Test {
protected:
    // Resolves symbolic links, because tests compare this path with the one written into the
    // record.
    std::string MakeFile(const std::string& relativePath, const std::string& content)
    {
        return std::filesystem::canonical(m_scratch.Write(relativePath, content)).string();
    }

    // Returns the line without its line break, or an empty string if there is no such line. The
    // prefix stays, so tests compare with "Path=" in front.
    static std::string InfoPathLine(const std::string& infoPath)
    {
        const std::string info = ReadWholeFile(infoPath);
        const size_t start = info.find("Path=");
        return start == std::string::npos ? std::string() : info.substr(start, info.find('\n', start) - start);
    }

    ScratchFolder m_scratch;
    // Each test gets a new fixture, so a function replaced here does not carry over to the next
    // test.
    TavFileOps m_ops = RealFileOps();
};

TEST_F(TrashTest, KeepsTheFileAndLinksItIntoTheHomeTrashWithARecord)
{
    const std::string file = MakeFile("photo.jpg", "content");
    TavTrashEntry entry;
    ASSERT_EQ(AddToTrash(file, entry), S_OK);

    EXPECT_EQ(ReadWholeFile(file), "content");
    EXPECT_EQ(entry.filePath, m_scratch.HomeTrash() + "/files/photo.jpg");
    EXPECT_EQ(entry.infoPath, m_scratch.HomeTrash() + "/info/photo.jpg.trashinfo");
    // True only if both names lead to the same file, which tells a hard link from a copy with
    // equal content.
    EXPECT_TRUE(std::filesystem::equivalent(entry.filePath, file));
    const std::regex record("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    // Kept in a variable because the match results point into this string.
    const std::string info = ReadWholeFile(entry.infoPath);
    ASSERT_TRUE(std::regex_match(info, match, record)) << info;
    // The record holds the escaped path. Comparing it with the plain one works as long as the
    // scratch folder's path has no characters that need escaping.
    EXPECT_EQ(match[1], file);
}

TEST_F(TrashTest, CreatesMissingTrashFoldersPrivate)
{
    TavTrashEntry entry;
    ASSERT_EQ(AddToTrash(MakeFile("photo.jpg", "content"), entry), S_OK);
    for (const char* folder : {"", "/files", "/info"}) {
        struct stat info{};
        ASSERT_EQ(stat((m_scratch.HomeTrash() + folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(TrashTest, EscapesSpacesAndPercentSignsInTheRecord)
{
    TavTrashEntry entry;
    const std::string file = MakeFile("my photo 100%.jpg", "content");
    ASSERT_EQ(AddToTrash(file, entry), S_OK);
    EXPECT_EQ(entry.filePath, m_scratch.HomeTrash() + "/files/my photo 100%.jpg");
    // Slashes are not escaped, so the folder can still be cut off after escaping. The name is
    // written out by hand, which keeps the check from relying on EscapeTrashPath alone.
    EXPECT_EQ(InfoPathLine(entry.infoPath), "Path=" + FolderOf(EscapeTrashPath(file)) + "/my%20photo%20100%25.jpg");
}

TEST_F(TrashTest, GivesTheSameNameANumberedNameInsteadOfOverwriting)
{
    // A stale file without its record blocks the third name as well.
    m_scratch.Write("data/Trash/files/photo.3.jpg", "stale");
    // The first file takes the plain name and the second takes number 2. The third finds 3
    // occupied under files, although no record exists for it, and moves on to 4 for both file and
    // record.
    TavTrashEntry first, second, third;
    ASSERT_EQ(AddToTrash(MakeFile("a/photo.jpg", "first"), first), S_OK);
    ASSERT_EQ(AddToTrash(MakeFile("b/photo.jpg", "second"), second), S_OK);
    ASSERT_EQ(AddToTrash(MakeFile("c/photo.jpg", "third"), third), S_OK);

    EXPECT_EQ(ReadWholeFile(first.filePath), "first");
    EXPECT_EQ(second.filePath, m_scratch.HomeTrash() + "/files/photo.2.jpg");
    EXPECT_EQ(ReadWholeFile(second.filePath), "second");
    EXPECT_EQ(third.filePath, m_scratch.HomeTrash() + "/files/photo.4.jpg");
    EXPECT_EQ(third.infoPath, m_scratch.HomeTrash() + "/info/photo.4.jpg.trashinfo");
    EXPECT_TRUE(InfoPathLine(third.infoPath).ends_with("/c/photo.jpg"));
    EXPECT_EQ(ReadWholeFile(m_scratch.HomeTrash() + "/files/photo.3.jpg"), "stale");
}

TEST_F(TrashTest, CopiesWhenTheFileCannotBeLinked)
{
    const std::string file = MakeFile("photo.jpg", "content");
    // The mode is set explicitly because a new file's mode depends on the umask. The copy has to
    // carry over 0640, while a hard link would share it anyway.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    m_ops.link = LinkAcrossDevices;
    TavTrashEntry entry;
    ASSERT_EQ(AddToTrash(file, entry, m_ops), S_OK);
    EXPECT_FALSE(std::filesystem::equivalent(entry.filePath, file));
    EXPECT_EQ(ReadWholeFile(entry.filePath), "content");
    struct stat info{};
    ASSERT_EQ(stat(entry.filePath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(TrashTest, FailureLeavesNoPartialEntry)
{
    m_ops.link = FailLink;
    TavTrashEntry entry;
    EXPECT_EQ(AddToTrash(MakeFile("photo.jpg", "content"), entry, m_ops), ResultFromErrno(EIO));
    // Both folders must be empty: a record without a file, or a file without a record, would be
    // half an entry.
    EXPECT_TRUE(NamesIn(m_scratch.HomeTrash() + "/files").empty());
    EXPECT_TRUE(NamesIn(m_scratch.HomeTrash() + "/info").empty());
}

TEST_F(TrashTest, FileOnAnotherFileSystemGoesToTheTrashAtItsTopWithARelativePath)
{
    const std::string file = MakeFile("volume/dir/my photo.jpg", "content");
    // Takes the folder two levels up, volume, as the mount point. The record's path then starts
    // below it, with dir.
    gFakeMountPoint = FolderOf(FolderOf(file));
    m_ops.stat = StatWithFakeMount;
    TavTrashEntry entry;
    ASSERT_EQ(AddToTrash(file, entry, m_ops), S_OK);

    const std::string trash = gFakeMountPoint + "/.Trash-" + std::to_string(getuid());
    EXPECT_EQ(entry.filePath, trash + "/files/my photo.jpg");
    EXPECT_EQ(InfoPathLine(entry.infoPath), "Path=dir/my%20photo.jpg");
    EXPECT_TRUE(NamesIn(m_scratch.HomeTrash() + "/files").empty());
}

TEST_F(TrashTest, FileOnAnotherFileSystemIsCopiedHomeWhenItsTopHasNoUsableTrash)
{
    const std::string file = MakeFile("volume/photo.jpg", "content");
    gFakeMountPoint = FolderOf(file);
    m_ops.stat = StatWithFakeMount;
    m_ops.mkdir = MkdirRefusedOnFakeMount;
    // The fake mount exists only for stat, so a real link from it to the home trash would succeed.
    // The replaced link makes the copy necessary.
    m_ops.link = LinkAcrossDevices;
    TavTrashEntry entry;
    ASSERT_EQ(AddToTrash(file, entry, m_ops), S_OK);
    EXPECT_EQ(entry.filePath, m_scratch.HomeTrash() + "/files/photo.jpg");
    EXPECT_EQ(ReadWholeFile(entry.filePath), "content");
    // In the home trash the path is absolute again, since it cannot be relative to the top of
    // another volume.
    EXPECT_EQ(InfoPathLine(entry.infoPath), "Path=" + file);
}

TEST_F(TrashTest, SharedTrashAtTheTopIsUsedOnlyWithTheStickyBit)
{
    const std::string file = MakeFile("volume/photo.jpg", "content");
    gFakeMountPoint = FolderOf(file);
    const std::string shared = gFakeMountPoint + "/.Trash";
    const std::string uid = std::to_string(getuid());
    m_ops.stat = StatWithFakeMount;
    ASSERT_TRUE(std::filesystem::create_directory(shared));
    // Without the sticky bit users could delete each other's files in the shared folder, so mode
    // 0777 leads to the user's own trash beside it. The same file is added twice, but into two
    // different trashes, so it keeps its plain name in both.
    const struct {
        mode_t mode;
        std::string expectedRoot;
    } cases[] = {
        {0777, gFakeMountPoint + "/.Trash-" + uid},
        {01777, shared + "/" + uid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Sets the mode exactly, as the umask may have taken bits away when the folder was
        // created.
        ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
        TavTrashEntry entry;
        ASSERT_EQ(AddToTrash(file, entry, m_ops), S_OK);
        EXPECT_EQ(entry.filePath, c.expectedRoot + "/files/photo.jpg");
        EXPECT_EQ(InfoPathLine(entry.infoPath), "Path=photo.jpg");
    }
}

TEST_F(TrashTest, RemovingAnEntryTakesOutFileAndRecord)
{
    const std::string file = MakeFile("photo.jpg", "content");
    TavTrashEntry entry;
    ASSERT_EQ(AddToTrash(file, entry), S_OK);
    RemoveTrashEntry(entry);
    EXPECT_TRUE(NamesIn(m_scratch.HomeTrash() + "/files").empty());
    EXPECT_TRUE(NamesIn(m_scratch.HomeTrash() + "/info").empty());
    // The entry was a hard link, so removing it takes away one name and leaves the content under
    // the other.
    EXPECT_EQ(ReadWholeFile(file), "content");
}

TEST_F(TrashTest, RelativePathIsRefused)
{
    TavTrashEntry entry;
    // The name is refused as an argument even though no such file was made, so this is not an
    // error from opening it.
    EXPECT_EQ(AddToTrash("photo.jpg", entry), E_INVALIDARG);
}

} // namespace
