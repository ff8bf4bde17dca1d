// The rows every frontend lists: the engine's labels beside the raw names and paths, rows inside XMP
// structures hung under their parents, and the File family's sizes and dates as people read them
// while the exchange files keep their own forms.
#include "DateTestSupport.h"
#include "EngineFixture.h"

#include "core/TavDisplayNumbers.h"
#include "core/TavTextUtil.h"
#include "core/TavVarDate.h"
#include "image/ShownTags.h"

#include <map>

using namespace TAVLib;

namespace {

// The image stays in a member, so its metadata is still there while a test works on the rows it
// got back. A second call to Rows() replaces it.
class ShownTags : public EngineFixture {
protected:
    // Collects the rows in the order of the walk, which matters because a row's parent is an index
    // into this same list. If the image does not load, the list is empty and the tests fail at
    // their first lookup.
    std::vector<TavShownTag> Rows(const std::string& path)
    {
        m_image = Loaded(path);
        std::vector<TavShownTag> rows;
        if (m_image)
            ForEachShownTag(*m_image->GetMetadata(), registry, std::nullopt, [](uint32_t) {},
                            [&](const TavShownTag& row) { rows.push_back(row); });
        return rows;
    }

    // Returns the first row with exactly this path, or null. The pointer leads into the caller's
    // vector, so that vector must outlive it and must not grow meanwhile.
    static const TavShownTag* RowAt(const std::vector<TavShownTag>& rows, std::string_view path)
    {
        const auto row = std::ranges::find(rows, path, &TavShownTag::path);
        return row == rows.end() ? nullptr : &*row;
    }

private:
    CTavImagePtr m_image;
};

} // namespace

TEST_F(ShownTags, EachFamilyShowsTheEnginesLabelWithTheRawNameAndPathBeside)
{
    struct Case {
        const char* path;
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {"/File/Main/FileSize", "FileSize", "File Size"},
        {"/Exif/Image/Make", "Make", "Manufacturer"},
        {"/Exif/Photo/ExposureTime", "ExposureTime", "Exposure Time"},
        {"/Exif/Gps/Latitude", "Latitude", "GPS Latitude"},
        {"/Iptc/Application/Keywords", "Keywords", "Keywords"},
        {"/Xmp/Xmp/Create Date", "xmp:CreateDate", "Create Date"},
        // Outside our tables, the engine still knows its title.
        {"/Xmp/Media Management/OriginalDocumentID", "xmpMM:OriginalDocumentID", "Original Document ID"},
    };
    // The photo is given the two XMP properties that the last two cases look for.
    const std::string photo = Fixture({"set Xmp.xmp.CreateDate 2024-06-21T21:14:05",
                                       "set Xmp.xmpMM.OriginalDocumentID xmp.did:01"});
    const std::vector<TavShownTag> rows = Rows(photo);
    for (const Case& c : cases) {
        const TavShownTag* row = RowAt(rows, c.path);
        // A missing row ends the test here, because the next lines dereference the pointer. A
        // wrong name or label lets the remaining cases run.
        ASSERT_TRUE(row) << c.path;
        EXPECT_EQ(row->name, c.name) << c.path;
        EXPECT_EQ(row->Label(registry), c.label) << c.path;
    }
}

TEST_F(ShownTags, RowsInsideXmpStructuresHangUnderTheirParentAndLeaveItsPathOut)
{
    const std::vector<TavShownTag> rows = Rows(TAGROVE_SAMPLES "/formats/20110626_213900.psd");
    // Counts the rows that have a parent. Without the check on it after the loop, a listing with
    // no nesting would pass, as the loop body would skip every row.
    size_t nested = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TavShownTag& row = rows[i];
        if (!row.parent)
            continue;
        ++nested;
        // A parent comes before its children, so one pass forward can build the tree. This has to
        // be an ASSERT, since the index is used on the next line.
        ASSERT_LT(*row.parent, i) << row.path;
        const TavShownTag& parent = rows[*row.parent];
        // The relative path is either the whole path or the part after the parent's. "/Xmp/Media
        // Management/History[2]" plus "/" plus "stEvt:action" must give the full path back, and
        // that remainder is also the row's name.
        if (row.RelativePath() != row.path) {
            EXPECT_EQ(parent.path + "/" + std::string(row.RelativePath()), row.path);
            EXPECT_EQ(row.name, row.RelativePath()) << row.path;
        }
        EXPECT_GT(row.depth, parent.depth) << row.path;
    }
    EXPECT_GE(nested, 12u);
    // The row sits inside the second list item, so its parent is the item History[2] and not the
    // list as a whole.
    const TavShownTag* action = RowAt(rows, "/Xmp/Media Management/History[2]/stEvt:action");
    ASSERT_TRUE(action && action->parent);
    EXPECT_EQ(rows[*action->parent].path, "/Xmp/Media Management/History[2]");
    // The label of this row is its raw prefixed name.
    EXPECT_EQ(action->Label(registry), "stEvt:action");
    EXPECT_EQ(action->depth, 2u);
    // "Derived From" is our name for xmpMM:DerivedFrom: a row inside it hangs under it by name, but
    // cannot continue that path and keeps its own whole.
    const TavShownTag* derived = RowAt(rows, "/Xmp/Media Management/DerivedFrom/stRef:instanceID");
    ASSERT_TRUE(derived && derived->parent);
    EXPECT_EQ(rows[*derived->parent].path, "/Xmp/Media Management/Derived From");
    EXPECT_EQ(derived->name, "stRef:instanceID");
    EXPECT_EQ(derived->RelativePath(), derived->path);
}

TEST(XmpNames, APropertyIsNamedAfterTheNearestEarlierOneItLiesInside)
{
    // The engine's order: each structure right after the property that holds it.
    const char* listed[] = {"Tree",        "Tree[1]",   "Tree[1]/x:Child", "Tree[1]/x:Child/x:Name",
                            "Tree[1]/x:B", "Tree2",     "Tree2/x:Name",    "Tre",
                            "Tree[10]",    "Tree[10]/x:Name"};
    // Keeps what it has seen from call to call, so the order of the list is part of the test.
    // Several names share a beginning without lying inside one another: "Tree2" is not within
    // "Tree", and "Tree[10]" is not within "Tree[1]". Whatever earlier name is chosen as the base,
    // Text() must give the full property.
    CTavXmpNames names;
    for (const char* property : listed)
        EXPECT_EQ(names.Next(property).Text(), property);
    // After a restart the first name has nothing before it to lie inside, so it must come back
    // whole.
    names.Restart();
    EXPECT_EQ(names.Next("x:Name").Text(), "x:Name");
}

TEST(DisplayNumbers, SizesAndDecimalsFollowTheSymbolsTheyAreGiven)
{
    // The decimal sign comes first, then the sign that groups thousands.
    const TavNumberSymbols english{".", ","};
    const TavNumberSymbols german{",", "."};
    // Units step by 1024: 1,023 is still plain bytes, 7,958 / 1024 = 7.77 shows as 7.8 kB, and
    // 1,572,864 is 1.5 × 1024 × 1024. The last size does not fit in 32 bits.
    const std::pair<uint64_t, const char*> englishSizes[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1,023 bytes"},
        {7958, "7.8 kB (7,958 bytes)"},
        {1572864, "1.5 MB (1,572,864 bytes)"},
        {5368709120, "5.0 GB (5,368,709,120 bytes)"},
    };
    for (const auto& [bytes, text] : englishSizes)
        EXPECT_EQ(FormatByteSize(bytes, english), text);
    EXPECT_EQ(FormatByteSize(7958, german), "7,8 kB (7.958 bytes)");
    EXPECT_EQ(FormatShortDecimal(7.10, 1, german), "7,1");
    // 8.04 rounds to 8.0 and loses its zero, unlike the "5.0 GB" above, which keeps it.
    EXPECT_EQ(FormatShortDecimal(8.04, 1, english), "8");
    // Placeholders may come in any order, and a percent sign without a digit after it stays as it
    // is.
    EXPECT_EQ(Substitute("%2 of %1 (100%)", {"five", "three"}), "three of five (100%)");
}

TEST(FileFacts, SizesAndDatesShowAsPeopleReadThemWhileExchangeFilesKeepTheirForm)
{
    const ScopedTimeLocale locale;
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    const CTagsRegNodeTag* size = registry.FindTagNode("/File/Main/FileSize");
    const CTagsRegNodeTag* modified = registry.FindTagNode("/File/Main/DateLastWrite");
    // Both nodes are dereferenced below, so the test cannot go on without them.
    ASSERT_TRUE(size && modified);
    const CTavVarLong bytes(1, 7958);
    const CTavVarSysDateTime date(CTavDateTime(2026, 12, 14, 9, 5, 0));
    std::string shown, exported;
    ASSERT_TRUE(size->ValueToDisplayText(&bytes, shown) && size->ValueToText(&bytes, exported));
    // Compared with the formatter's own result, not a literal, because no number symbols are
    // passed here.
    EXPECT_EQ(shown, FormatByteSize(7958));
    EXPECT_EQ(exported, "7958");
    // The same form as an EXIF date beside it.
    CTavVarExifDateTime exifDate;
    // The same moment as the file date above, so that the two texts can be compared directly.
    exifDate.SetDateTime(CTavDateTime(2026, 12, 14, 9, 5, 0));
    std::string exifShown;
    ASSERT_TRUE(exifDate.GetText(exifShown, 0));
    ASSERT_TRUE(modified->ValueToDisplayText(&date, shown) && modified->ValueToText(&date, exported));
    // The first check ties the file date to the EXIF form; the next one pins the text itself, so
    // the two cannot change together unnoticed. Day 14 cannot be a month, which shows the order of
    // day and month in both forms.
    EXPECT_EQ(shown, exifShown);
    EXPECT_EQ(shown, "12/14/2026 09:05:00");
    EXPECT_EQ(exported, "14.12.2026 09:05:00");
}
