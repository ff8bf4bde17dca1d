/*
 * Checks how a page remembers the family the user last chose, from editing the INI text up to the
 * file on disk. The first tests work on strings with WithIniValue and IniValue; the SettingsFile
 * fixture then runs RememberFamily and RememberedFamily in a temporary folder and looks at
 * content, mode, inode and links. The last two cover where the file lives and which family a page
 * opens on. Settings that belong to others have to survive each write.
 */
#include "extensions/fmcore/PageSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

TEST(PageSettings, SettingTheFamilyKeepsEveryOtherLineOfTheFile)
{
    // Each pair is the text before and after. A new group goes to the end behind a blank line,
    // with a missing final line break added first; a new key goes after the last line of its
    // group, ahead of the blank line. An existing key is replaced where it stands, a second one is
    // dropped, and "FamilyName" or a "Family" in another group does not count.
    const std::pair<std::string, std::string> cases[] = {
        {"", "[Page]\nFamily=Exif\n"},
        {"[General]\nRecycleReplacedFile=true\n", "[General]\nRecycleReplacedFile=true\n\n[Page]\nFamily=Exif\n"},
        {"[General]\nRecycleReplacedFile=true", "[General]\nRecycleReplacedFile=true\n\n[Page]\nFamily=Exif\n"},
        {"[Page]\nFamily=Summary\nWidth=3\n\n[General]\nA=1\n", "[Page]\nFamily=Exif\nWidth=3\n\n[General]\nA=1\n"},
        {"[Page]\nWidth=3\n\n[General]\nA=1\n", "[Page]\nWidth=3\nFamily=Exif\n\n[General]\nA=1\n"},
        {"[Page]\nWidth=3", "[Page]\nWidth=3\nFamily=Exif\n"},
        {"[Page]\n[General]\nA=1\n", "[Page]\nFamily=Exif\n[General]\nA=1\n"},
        {"; mine\n[Page]\n Family = Xmp \n[Other]\nFamily=kept\n", "; mine\n[Page]\nFamily=Exif\n[Other]\nFamily=kept\n"},
        {"[Page]\nFamilyName=x\n", "[Page]\nFamilyName=x\nFamily=Exif\n"},
        {"[Page]\nFamily=Xmp\nFamily=File\n", "[Page]\nFamily=Exif\n"},
        {"[General]\nFamily=other\n", "[General]\nFamily=other\n\n[Page]\nFamily=Exif\n"},
    };
    for (const auto& [before, after] : cases) {
        EXPECT_EQ(WithIniValue(before, "Page", "Family", "Exif"), after) << before;
        // The written text must also read back as the value that was set.
        EXPECT_EQ(IniValue(after, "Page", "Family"), "Exif") << after;
    }
}

TEST(PageSettings, TheFamilyIsReadFromItsGroupOnly)
{
    // Windows line ends, spaces and surrounding quotes are stripped from the value. A key in
    // another group, before any group or behind a semicolon counts as absent, which gives the same
    // empty string as an empty value.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"[Page]\nFamily=Xmp\n", "Xmp"},
        {"[Page]\r\n  Family = \"Iptc\"  \r\n", "Iptc"},
        {"[General]\nFamily=Xmp\n", ""},
        {"Family=Xmp\n", ""},
        {"[Page]\n;Family=Xmp\n", ""},
        {"[Page]\nFamily=\n", ""},
    };
    for (const auto& [ini, family] : cases)
        EXPECT_EQ(IniValue(ini, "Page", "Family"), family) << ini;
}

// Reads in binary mode, so the comparison sees the exact bytes. A file that cannot be opened gives
// an empty string.
std::string Contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives each test a new folder of its own and removes it with everything in it afterwards, so the
// tests can leave files and links behind.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tagrove-settings-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

TEST_F(SettingsFile, AFirstChoiceMakesTheFoldersAndAFileOfTheUsersOwn)
{
    const fs::path file = m_folder / "config/tagrove/tagrove.conf";
    // Before the first choice there is no file, and that reads as no remembered family, not as an
    // error.
    EXPECT_EQ(RememberedFamily(file), "");
    std::string error;
    ASSERT_TRUE(RememberFamily(file, "Xmp", error)) << error;
    EXPECT_EQ(Contents(file), "[Page]\nFamily=Xmp\n");
    EXPECT_EQ(RememberedFamily(file), "Xmp");
    // A new file is readable and writable for its owner only.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsFile, ALaterChoiceReplacesTheFileInOneRenameKeepingItsOtherKeysAndMode)
{
    const fs::path file = m_folder / "tagrove.conf";
    Write(file, "[General]\nRecycleReplacedFile=true\n\n[Page]\nFamily=Summary\n");
    // Mode 0644 differs from the 0600 a new file gets, so the check further down proves that the
    // old mode was carried over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    std::string error;
    ASSERT_TRUE(RememberFamily(file, "Iptc", error)) << error;
    EXPECT_EQ(Contents(file), "[General]\nRecycleReplacedFile=true\n\n[Page]\nFamily=Iptc\n");
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // Writing in place would keep the inode; a new one shows that another file was renamed over
    // the old.
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced";
    // The mask removes the file type bits and leaves the permissions, including the set-id and
    // sticky bits.
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1) << "a temporary file is left";

    // The same choice again leaves the file as it is.
    ASSERT_TRUE(RememberFamily(file, "Iptc", error)) << error;
    struct stat again {};
    ASSERT_EQ(stat(file.c_str(), &again), 0);
    // An unchanged inode shows that no replacement took place when the value was already right.
    EXPECT_EQ(again.st_ino, after.st_ino);
}

TEST_F(SettingsFile, ALinkedFileIsWrittenThroughTheLinkAndAnUnwritablePlaceIsReported)
{
    fs::create_directory(m_folder / "dotfiles");
    Write(m_folder / "dotfiles/tagrove.conf", "[General]\nA=1\n");
    const fs::path link = m_folder / "tagrove.conf";
    // The target is relative, so it has to be resolved from the link's folder and not from the
    // working directory. Renaming over the link itself would turn it into a plain file and leave
    // the real one stale.
    fs::create_symlink("dotfiles/tagrove.conf", link);
    std::string error;
    ASSERT_TRUE(RememberFamily(link, "File", error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(m_folder / "dotfiles/tagrove.conf"), "[General]\nA=1\n\n[Page]\nFamily=File\n");

    // A regular file stands where a folder would be needed, so creating the path fails whatever
    // rights the user has.
    Write(m_folder / "plain", "");
    EXPECT_FALSE(RememberFamily(m_folder / "plain/tagrove/tagrove.conf", "File", error));
    EXPECT_FALSE(error.empty());
}

TEST(PageSettings, TheFileIsInTheXdgConfigFolderOrInDotConfig)
{
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the pointer getenv returned; afterwards
    // the pointer only tells whether the variable was set.
    const std::string saved = config ? config : "";
    setenv("HOME", "/home/ann", 1);
    // Only an absolute XDG_CONFIG_HOME counts. An empty, relative or unset one falls back to
    // .config in the home folder.
    const std::pair<const char*, std::string> cases[] = {
        {"/cfg", "/cfg/tagrove/tagrove.conf"},
        {"", "/home/ann/.config/tagrove/tagrove.conf"},
        {"relative", "/home/ann/.config/tagrove/tagrove.conf"},
        {nullptr, "/home/ann/.config/tagrove/tagrove.conf"},
    };
    for (const auto& [variable, path] : cases) {
        if (variable)
            setenv("XDG_CONFIG_HOME", variable, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(SettingsFilePath(), path) << (variable ? variable : "(unset)");
    }
    setenv("HOME", home.c_str(), 1);
    // Unset and empty are different states for other readers of the variable, so the one found at
    // the start is restored.
    if (config)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(PageSettings, APageOpensOnTheRememberedFamilyWhereTheImageHasItElseOnTheSummary)
{
    PageData withSummary;
    // The families have no groups, since the choice depends on titles alone.
    for (const char* title : {"Summary", "File", "Exif"})
        withSummary.families.push_back({title, {}});
    PageData withoutSummary;
    for (const char* title : {"File", "Exif"})
        withoutSummary.families.push_back({title, {}});
    // The number is the index of the tab to open. A remembered family the image lacks, such as
    // Iptc, gives 0, which is the summary where there is one and otherwise simply the first
    // family.
    const std::tuple<const PageData*, std::string, size_t> cases[] = {
        {&withSummary, "", 0},     {&withSummary, "Exif", 2},     {&withSummary, "Iptc", 0},
        {&withoutSummary, "", 0},  {&withoutSummary, "Exif", 1},  {&withoutSummary, "Summary", 0},
        {&withoutSummary, "Xmp", 0},
    };
    for (const auto& [data, remembered, opening] : cases)
        EXPECT_EQ(OpeningFamily(*data, remembered), opening) << remembered << " of " << data->families.size();
    // With no families the answer is still 0, so it is not a valid index then and a caller has to
    // check for an empty list first.
    EXPECT_EQ(OpeningFamily(PageData{}, "Exif"), 0u);
}

} // namespace
