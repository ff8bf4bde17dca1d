/*
 * Checks the text and tree helpers behind a page's rows: copying, filtering, case folding,
 * tooltips, shortening and nesting. Most of the tests share one XMP family whose history holds two
 * events, and many compare AllRowsText, which shows labels, values, order and depth in one string.
 * Rows refer to their parents by index within the group, so whatever drops rows has to renumber
 * those references.
 */
#include "extensions/fmcore/PageRows.h"
#include "extensions/fmcore/PageTexts.h"

#include <gtest/gtest.h>

namespace {

// Builds a row with an empty link. Without the last two arguments it is a top-level row: parent
// -1, depth 0.
PageRow Row(std::string label, std::string name, std::string path, std::string value, int parent = -1, int depth = 0)
{
    return {std::move(label), std::move(name), std::move(path), std::move(value), {}, parent, depth};
}

// An XMP family with a history of two events, as the tool nests them.
PageFamily Xmp()
{
    // The numbers are positions in this very list: History is row 1, "[1]" row 2 and "[2]" row 5.
    // Inserting or moving a row means adjusting the parents after it and the row numbers the tests
    // use.
    PageGroup media{"Media Management",
                    {Row("Document ID", "xmpMM:DocumentID", "/Xmp/Media Management/DocumentID", "uuid:1234"),
                     Row("History", "xmpMM:History", "/Xmp/Media Management/History", ""),
                     Row("[1]", "[1]", "[1]", "", 1, 1),
                     Row("Action", "stEvt:action", "stEvt:action", "saved", 2, 2),
                     Row("Software Agent", "stEvt:softwareAgent", "stEvt:softwareAgent", "\xC3\x84gypten Tool", 2, 2),
                     Row("[2]", "[2]", "[2]", "", 1, 1),
                     Row("Action", "stEvt:action", "stEvt:action", "created", 5, 2)}};
    PageGroup dc{"Dublin Core", {Row("Title", "dc:title", "/Xmp/Dublin Core/Title", "Dusk at \xC3\x85LESUND")}};
    return {"Xmp", {media, dc}};
}

TEST(PageRows, CopyAllGivesGroupLinesAndTabSeparatedRowsWithNestedItemsIndented)
{
    PageFamily family = Xmp();
    // A line break or tab inside a value would look like a new row or column in the copied text,
    // so both must come out as spaces.
    family.groups[1].rows[0].value = "two\nlines\tand a tab";
    // Each level of depth adds two spaces before the label, and an empty value still keeps its
    // tab.
    EXPECT_EQ(AllRowsText(family), "Media Management\n"
                                   "Document ID\tuuid:1234\n"
                                   "History\t\n"
                                   "  [1]\t\n"
                                   "    Action\tsaved\n"
                                   "    Software Agent\t\xC3\x84gypten Tool\n"
                                   "  [2]\t\n"
                                   "    Action\tcreated\n"
                                   "Dublin Core\n"
                                   "Title\ttwo lines and a tab\n");
    EXPECT_EQ(NameAndValueText(family.groups[1].rows[0]), "Title\ttwo lines and a tab");
    // The summary's one group has no title, so no line of its own.
    const PageFamily summary{std::string(SummaryFamily), {{"", {Row("Camera", "Camera", "", "Canon EOS 40D")}}}};
    EXPECT_EQ(AllRowsText(summary), "Camera\tCanon EOS 40D\n");
}

TEST(PageRows, FilterKeepsMatchingRowsWithTheRowsAroundThemIgnoringCase)
{
    struct FilterCase {
        std::string filter;
        std::string shown; // AllRowsText of what the filter keeps
    };
    // The rows above a match are kept as well, so each hit inside the first event starts with
    // these lines.
    const std::string history = "Media Management\nHistory\t\n  [1]\t\n";
    const FilterCase cases[] = {
        {"saved", history + "    Action\tsaved\n"},
        {"SAVED", history + "    Action\tsaved\n"},
        {"softwareagent", history + "    Software Agent\t\xC3\x84gypten Tool\n"},     // by raw name
        {"\xC3\xA4GYPTEN", history + "    Software Agent\t\xC3\x84gypten Tool\n"},     // by value, an umlaut
        {"dusk at \xC3\xA5lesund", "Dublin Core\nTitle\tDusk at \xC3\x85LESUND\n"},     // a ring above
        {"[2]", "Media Management\nHistory\t\n  [2]\t\n    Action\tcreated\n"},           // with what it holds
        {"dublin", "Dublin Core\nTitle\tDusk at \xC3\x85LESUND\n"},                       // a group by its title
        {"document id", "Media Management\nDocument ID\tuuid:1234\n"},                     // by label
        {"nowhere", ""},
    };
    for (const FilterCase& c : cases) {
        const PageFamily filtered = FilteredFamily(Xmp(), c.filter);
        EXPECT_EQ(filtered.title, "Xmp");
        EXPECT_EQ(AllRowsText(filtered), c.shown) << c.filter;
    }
    // An empty filter keeps everything.
    EXPECT_EQ(AllRowsText(FilteredFamily(Xmp(), "")), AllRowsText(Xmp()));

    // The rows kept point at their parents among the kept rows.
    const PageGroup kept = FilteredFamily(Xmp(), "created").groups.at(0);
    // "created" sits in row 6 under row 5. After filtering, only History, "[2]" and Action remain
    // as rows 0 to 2, so Action's parent must now be 1; with the old index the path below could
    // not be built.
    ASSERT_EQ(kept.rows.size(), 3u);
    EXPECT_EQ(FullPath(kept, 2), "/Xmp/Media Management/History/[2]/stEvt:action");
}

TEST(PageRows, CaseFoldingCoversLatinGreekAndCyrillicAndLeavesBrokenUtf8Alone)
{
    // Folding may change the lead byte too: C5 B8 becomes C3 BF, and D0 81 becomes D1 91. Adding a
    // fixed offset to the second byte would therefore not do.
    EXPECT_EQ(FoldCase("ABC \xC3\x84\xC3\x96\xC3\x9C \xC3\x98 \xC5\x81\xC5\xBD \xC5\xB8 \xCE\xA3\xCE\xA9 \xD0\x96\xD0\x81"),
              "abc \xC3\xA4\xC3\xB6\xC3\xBC \xC3\xB8 \xC5\x82\xC5\xBE \xC3\xBF \xCF\x83\xCF\x89 \xD0\xB6\xD1\x91");
    // The multiplication sign, C3 97, lies in the middle of the accented capitals and must be left
    // out of their range. The sharp s is a small letter already.
    EXPECT_EQ(FoldCase("\xC3\x97 \xC3\x9F 1/160 s"), "\xC3\x97 \xC3\x9F 1/160 s"); // the multiplication sign stays
    // The literals are split because a hex escape takes in every hex digit that follows, and B is
    // one. The bytes are an invalid FF and a lead byte with nothing after it; both must pass
    // through unchanged.
    EXPECT_EQ(FoldCase("A\xFF" "B\xC3"), "a\xFF" "b\xC3");
}

TEST(PageRows, TooltipsGiveThePathTheRawNameWhereThePathHidesItAndTheWholeValue)
{
    const PageGroup media = Xmp().groups[0];
    // The joined path already ends in the raw name, so the name is not repeated. A blank line sets
    // off the value.
    EXPECT_EQ(RowTooltip(media, 3), "/Xmp/Media Management/History/[1]/stEvt:action\n\nsaved");
    // The path ends in "History", which hides the raw name, so that gets its own line. With an
    // empty value there is no blank line either.
    EXPECT_EQ(RowTooltip(media, 1), "/Xmp/Media Management/History\nxmpMM:History");
    const PageGroup photo{"Photo", {Row("ISO", "ISOSpeedRatings", "/Exif/Photo/ISO", "100\n(auto)")}};
    EXPECT_EQ(RowTooltip(photo, 0), "/Exif/Photo/ISO\nISOSpeedRatings\n\n100\n(auto)");
    const PageGroup summary{"", {Row("Description", "Description", "", "A long\ndescription")}};
    // A summary row has no path, so the tooltip is the value alone, with its line breaks.
    EXPECT_EQ(RowTooltip(summary, 0), "A long\ndescription");
}

TEST(PageRows, PathsAndAddressesAreCutInTheMiddleOtherValuesAtTheEnd)
{
    // A slash alone does not make a path: "1/160 s" is still cut at the end.
    const std::pair<std::string, bool> cases[] = {
        {"/home/ann/photos/a photo.jpg", true}, {"~/photos/", true}, {"C:\\Users\\ann\\a.psd", true},
        {"https://example.org/a", true}, {"A view of the bay at dusk", false}, {"1/160 s", false}, {"", false},
    };
    for (const auto& [value, middle] : cases)
        EXPECT_EQ(ElidesInTheMiddle(value), middle) << value;
}

TEST(PageRows, ItemsNestedDeeperThanATreeTakesHangOnTheDeepestLevelShown)
{
    PageGroup chain{"Chain", {}};
    // Each row is the child of the one before it, starting from parent -1, and the chain runs five
    // rows past the deepest level.
    for (int depth = 0; depth < DeepestTreeLevel + 5; ++depth)
        chain.rows.push_back(Row("item", "item", "item", "", depth - 1, depth));
    const std::vector<int> parents = TreeParents(chain);
    ASSERT_EQ(parents.size(), chain.rows.size());
    std::vector<int> levels;
    for (int parent : parents)
        levels.push_back(parent < 0 ? 0 : levels[static_cast<size_t>(parent)] + 1);
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels[i], std::min(static_cast<int>(i), DeepestTreeLevel)) << i;
    EXPECT_EQ(parents[5], 4);
}

TEST(PageTexts, TheReadOnlyLineAndTheTabsAreWordedForPeople)
{
    EXPECT_EQ(ReadOnlyText("photo.cr3", "the engine cannot write CR3 files"),
              "The metadata of photo.cr3 can be read but not edited: the engine cannot write CR3 files");
    // The constant for the summary family turns into a readable title, while other family names
    // pass through as they are.
    EXPECT_EQ(FamilyTabTitle(SummaryFamily), "Summary");
    EXPECT_EQ(FamilyTabTitle("Exif"), "Exif");
}

} // namespace
