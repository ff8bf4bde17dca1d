/*
 * Checks the file manager rules that need no child process: which selections get the menu and the
 * page, what the menu holds, and which argument vectors run the tools. A menu entry's commandName
 * is the word InvokeArguments places after "invoke", so the names tested in the menu are the ones
 * the tool receives.
 */
#include "extensions/fmcore/FmMenu.h"
#include "extensions/fmcore/FmSelection.h"

#include <gtest/gtest.h>

namespace {

// A selection with the answers expected from MenuApplies and PageApplies.
struct SelectionCase {
    std::vector<std::string> paths;
    bool menu;
    bool page;
};

TEST(FileManagerSelection, MenuNeedsEveryFileToBeAnImageAndThePageExactlyOne)
{
    // The ending of the name decides, in either case of letters, so "img.jpg.bak" fails. One file
    // that is no image spoils the selection whether it comes first or last, and an empty selection
    // gets neither menu nor page.
    const SelectionCase cases[] = {
        {{"/p/IMG.JPG"}, true, true},
        {{"/p/img.tiff"}, true, true},
        {{"/p/img.jpg.bak"}, false, false},
        {{"/p/img.tif~"}, false, false},
        {{"/p/a.jpg", "/p/b.NEF"}, true, false},
        {{"/p/a.jpg", "/p/notes.txt"}, false, false},
        {{"/p/notes.txt", "/p/a.jpg"}, false, false},
        {{""}, false, false}, // a remote file has no local path
        {{}, false, false},
    };
    for (const SelectionCase& c : cases) {
        // front() on an empty vector is undefined, so the empty selection gets a label of its own.
        const std::string shown = c.paths.empty() ? "(nothing)" : c.paths.front() + " ...";
        EXPECT_EQ(MenuApplies(c.paths), c.menu) << shown;
        EXPECT_EQ(PageApplies(c.paths), c.page) << shown;
    }
}

TEST(FileManagerMenu, ListsTheShellMenusEntriesInItsOrder)
{
    const std::vector<FmMenuEntry> menu = FileManagerMenu();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].label, "Export Exif/Iptc Info");
    EXPECT_EQ(menu[1].label, "Import Exif/Iptc Info");
    EXPECT_EQ(menu[2].label, "Clear Exif/Iptc/Xmp Info");
    EXPECT_EQ(menu[2].commandName, "clear");
    EXPECT_TRUE(menu[2].children.empty());
    const char* expected[2][2] = {{"export-xml", "export-csv"}, {"import-xml", "import-csv"}};
    // The first two entries just open a submenu and so carry no command; expected is indexed by
    // entry, then by child.
    for (int popup = 0; popup < 2; ++popup) {
        EXPECT_TRUE(menu[popup].commandName.empty());
        ASSERT_EQ(menu[popup].children.size(), 2u);
        EXPECT_EQ(menu[popup].children[0].label, "XML");
        EXPECT_EQ(menu[popup].children[0].commandName, expected[popup][0]);
        EXPECT_EQ(menu[popup].children[1].label, "CSV");
        EXPECT_EQ(menu[popup].children[1].commandName, expected[popup][1]);
    }
}

TEST(FileManagerMenu, CommandsAndPageRunArgumentVectorsWithOptionsEnded)
{
    // The "--" comes after the command word and any options such as --json, so that what follows
    // is taken as a file even if it begins with a dash.
    const std::vector<std::string> files{"/p/a.jpg", "/p/-b.jpg"};
    EXPECT_EQ(InvokeArguments("/bin/td", "export-xml", files),
              (std::vector<std::string>{"/bin/td", "invoke", "export-xml", "--", "/p/a.jpg", "/p/-b.jpg"}));
    EXPECT_EQ(EditArguments("/bin/td", "/p/-b.jpg"), (std::vector<std::string>{"/bin/td", "edit", "--", "/p/-b.jpg"}));
    EXPECT_EQ(ShowArguments("/bin/t", "/p/-b.jpg"), (std::vector<std::string>{"/bin/t", "show", "--json", "--", "/p/-b.jpg"}));
}

} // namespace
