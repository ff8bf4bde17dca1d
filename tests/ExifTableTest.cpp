/*
 * Checks the EXIF part of the tag registry: the order and numbering of its groups, the packed ids,
 * and the type, flags, counts, enumerations and descriptions of its rows. Most tests look nodes up
 * in a registry built afresh by the fixture; the last one counts the built-in tables directly.
 * Groups up to number 50 are fixed by those tables, and the further ones are numbered from what
 * the Exiv2 library knows. Some expected figures therefore depend on the library's version or are
 * given as lower bounds.
 */
#include "core/TavVarPlain.h"
#include "registry/BuiltinTables.h"
#include "registry/ExifGroups.h"
#include "registry/TagsRegistry.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TAVLib;

namespace {

class ExifTable : public testing::Test {
protected:
    void SetUp() override { BuildTagRegistry(registry); }

    const CTagsRegNodeContainer& Group(const std::string& name) const
    {
        // An empty name asks for "/Exif/", which has to resolve to the family node itself;
        // ExifGroups relies on that.
        const auto* group = TavCast<CTagsRegNodeContainer>(registry.FindNode("/Exif/" + name));
        EXPECT_NE(group, nullptr) << name;
        return *group;
    }

    // Keeps the order of the registry's children, which the build-order test depends on. The
    // pointers are borrowed from the registry and own nothing.
    std::vector<const CTagsRegNode*> ExifGroups() const
    {
        std::vector<const CTagsRegNode*> groups;
        for (const CTagsRegNodePtr& child : Group("").GetChildren())
            groups.push_back(child.Get());
        return groups;
    }

    CTagsRegistryServer registry;
};

// Looks at direct children only, which is enough for a group, whose children are its tags.
int CountEnumTags(const CTagsRegNodeContainer& group)
{
    int count = 0;
    for (const CTagsRegNodePtr& child : group.GetChildren())
        count += IsClass(child.Get(), CTagsRegNodeEnum::ClassInfo) ? 1 : 0;
    return count;
}

// Copies the pairs into standard types so that two enumerations can be compared with ==, codes,
// texts and order included.
std::vector<std::pair<int32_t, std::string>> EnumTexts(const CTagsRegNodeEnum& tag)
{
    std::vector<std::pair<int32_t, std::string>> texts;
    for (const TavEnumPair& pair : tag.GetEnumPairs())
        texts.emplace_back(pair.value, pair.text);
    return texts;
}

} // namespace

TEST_F(ExifTable, PathsResolveToPackedIds)
{
    // An id grows by one level per path part: family 2, then 8 bits of group, then 16 bits of tag.
    // "/Exif/Image/Model" is family 2, group 1, tag 0x0110, hence 0x02010110. A last part written
    // as 0x0002 finds the tag by number. An unknown path gives 0, and so do the names
    // ApertureValue and GPSInfo, since the registry uses Aperture and Gps.
    const struct {
        const char* path;
        uint32_t id;
    } cases[] = {
        {"/Exif", 2},
        {"/Exif/Gps", 0x0203},
        {"/Exif/SubImage4", 0x020a},
        {"/Exif/Image/Model", 0x02010110},
        {"/Exif/Photo/Aperture", 0x02029202},
        {"/Exif/Photo/ApertureValue", 0},
        {"/Exif/Iop/0x0002", 0x02040002},
        {"/Exif/Gps/LatitudeRef", 0x02030001},
        {"/Exif/Thumbnail/Orientation", 0x02050112},
        {"/Exif/MakerNote/ByteOrder", 0x020b0002},
        {"/Exif/GPSInfo/LatitudeRef", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry.GetTagId(c.path), c.id) << c.path;
}

TEST_F(ExifTable, GroupsFollowTheBuildOrderWithTheirRowCounts)
{
    // Exiv2 0.28 names 9 more tags of the main image's directory and 7 more of the Exif one.
    const bool engine028 = Exiv2::testVersion(0, 28, 0);
    const size_t imageRows = engine028 ? 256 : 247;
    const size_t photoRows = engine028 ? 89 : 82;
    // Position and number are independent: Iop is 4 but comes before Gps, which is 3, and
    // MakerNote is 11 but comes before Image2, which is 6. Reordering the build breaks this test
    // even if every number stays the same.
    const struct {
        int32_t number;
        const char* name;
        size_t rows;
        int enumerated;
    } leading[] = {
        // Our rows, then a row for every other tag the engine names in the group; the thumbnail
        // and sub-image directories take the main image's rows.
        {1, "Image", imageRows, 7}, {2, "Photo", photoRows, 17}, {4, "Iop", 5, 0}, {3, "Gps", 32, 12},
        {5, "Thumbnail", imageRows, 7},
    }, trailing[] = {
        {11, "MakerNote", 2, 0},         {6, "Image2", imageRows, 7},    {7, "SubImage1", imageRows, 7},
        {8, "SubImage2", imageRows, 7},  {9, "SubImage3", imageRows, 7}, {10, "SubImage4", imageRows, 7},
    };
    const std::vector<const CTagsRegNode*> groups = ExifGroups();
    const size_t makerNoteGroups = MakerNoteGroupTables().size();
    // Strictly greater, because the last check reads one group beyond the trailing ones.
    ASSERT_GT(groups.size(), std::size(leading) + makerNoteGroups + std::size(trailing));
    size_t position = 0;
    // Each call consumes one group, so the three loops below must run in build order. The
    // parameter is auto because the row type has no name.
    auto expectNext = [&](const auto& expected) {
        const auto& group = static_cast<const CTagsRegNodeContainer&>(*groups[position++]);
        EXPECT_EQ(group.GetNumber(), expected.number);
        EXPECT_STREQ(group.GetName(), expected.name);
        EXPECT_EQ(group.GetChildren().size(), expected.rows) << expected.name;
        EXPECT_EQ(CountEnumTags(group), expected.enumerated) << expected.name;
    };
    for (const auto& expected : leading)
        expectNext(expected);
    // Only names are compared here, as the engine adds rows to these groups and their sizes are
    // not fixed by the table.
    for (const TavGroupTable& table : MakerNoteGroupTables())
        EXPECT_STREQ(groups[position++]->GetName(), table.name);
    for (const auto& expected : trailing)
        expectNext(expected);
    // By now position has passed every numbered group and stands on the first one that comes from
    // the engine.
    EXPECT_EQ(groups[position]->GetNumber(), kFirstEngineExifGroup);
}

TEST_F(ExifTable, RowsCarryTypeFlagsAndCounts)
{
    // ASCII counts include the terminating zero: LatitudeRef is one letter plus zero, so 2, and
    // DateStamp is the ten characters of YYYY:MM:DD plus zero, so 11. Rows that state no count
    // have 0 for both bounds.
    const struct {
        const char* path;
        int32_t type;
        uint32_t flags;
        int32_t minCount;
        int32_t maxCount;
    } cases[] = {
        {"/Exif/Image/Make", TavTypeAscii, 0, 0, 0},
        {"/Exif/Image/StripOffsets", TavTypeLong, TagInternal, 0, 0},
        {"/Exif/Image/SamplesPerPixel", TavTypeShort, TagReadOnly, 0, 0},
        {"/Exif/Image/RowsPerStrip", TavTypeLong, 0, 0, 0},
        {"/Exif/Image/PrintIM", TavTypeUndefined, TagInternal, 0, 0},
        {"/Exif/Image/ColorMatrix1", TavTypeSRational, 0, 0, 0},
        {"/Exif/Photo/MakerNote", TavTypeUndefined, TagInternal, 0, 0},
        {"/Exif/Photo/IopIFD", TavTypeLong, TagInternal, 0, 0},
        {"/Exif/Photo/CustomRendered", TavTypeShort, 0, 1, 1},
        {"/Exif/Photo/DigitalZoomRatio", TavTypeRational, 0, 1, 1},
        {"/Exif/Photo/SubjectDistanceRange", TavTypeShort, 0, 0, 0},
        {"/Exif/Gps/VersionID", TavTypeByte, 0, 4, 4},
        {"/Exif/Gps/LatitudeRef", TavTypeAscii, 0, 2, 2},
        {"/Exif/Gps/DestLatitudeRef", TavTypeAscii, 0, 0, 0},
        {"/Exif/Gps/TimeStamp", TavTypeRational, 0, 3, 3},
        {"/Exif/Gps/DateStamp", TavTypeAscii, 0, 11, 11},
        {"/Exif/Gps/Differential", TavTypeShort, 0, 1, 1},
        {"/Exif/Thumbnail/JPEGInterchangeFormat", TavTypeLong, TagInternal, 0, 0},
        {"/Exif/MakerNote/Offset", TavTypeLong, TagReadOnly, 0, 0},
    };
    for (const auto& c : cases) {
        const CTagsRegNodeTag* tag = registry.FindTagNode(c.path);
        // A missing path ends the test, since the tag is dereferenced next; the checks after it
        // only record a failure, so one run reports every wrong field.
        ASSERT_NE(tag, nullptr) << c.path;
        EXPECT_EQ(tag->GetType(), c.type) << c.path;
        EXPECT_EQ(tag->GetFlags(), c.flags) << c.path;
        EXPECT_EQ(tag->GetMinCount(), c.minCount) << c.path;
        EXPECT_EQ(tag->GetMaxCount(), c.maxCount) << c.path;
    }
}

TEST_F(ExifTable, ThumbnailRowsRepeatTheImageRows)
{
    const CTagsRegNodeContainer& image = Group("Image");
    for (const CTagsRegNodePtr& child : Group("Thumbnail").GetChildren()) {
        const auto& thumb = static_cast<const CTagsRegNodeTag&>(*child);
        // Matched by tag number, not by position, so the order of rows in the two groups does not
        // matter here.
        const auto* original = TavCast<CTagsRegNodeTag>(image.FindChild(thumb.GetNumber()));
        ASSERT_NE(original, nullptr) << thumb.GetName();
        EXPECT_STREQ(thumb.GetName(), original->GetName());
        EXPECT_EQ(thumb.GetClassInfo(), original->GetClassInfo()) << thumb.GetName();
        EXPECT_EQ(thumb.GetType(), original->GetType()) << thumb.GetName();
        EXPECT_EQ(thumb.GetFlags(), original->GetFlags()) << thumb.GetName();
        EXPECT_EQ(thumb.GetMinCount(), original->GetMinCount()) << thumb.GetName();
        // Not compared with the image row, which may carry a text of its own, as WindowsKeywords
        // does.
        EXPECT_STREQ(thumb.GetDescription(), "");
        if (const auto* thumbEnum = TavCast<CTagsRegNodeEnum>(&thumb)) {
            EXPECT_EQ(EnumTexts(*thumbEnum), EnumTexts(static_cast<const CTagsRegNodeEnum&>(*original)));
        }
    }
}

TEST_F(ExifTable, EnumeratedValuesDisplayTheirTexts)
{
    // Codes are looked up per tag: "N" is a north latitude for LatitudeRef but knots for
    // DestDistanceRef. Orientation defines 1 to 8, so 9 has no text and shows as undefined. Letter
    // codes are held in ASCII values, numeric ones in short, byte or undefined values.
    const struct {
        const char* path;
        CTavVarPtr value;
        const char* text;
    } cases[] = {
        {"/Exif/Image/Orientation", MakeTav<CTavVarShort>(1, uint16_t(6)), "Rotate 90 CW"},
        {"/Exif/Image/Orientation", MakeTav<CTavVarShort>(1, uint16_t(9)), "<undefined>"},
        {"/Exif/Thumbnail/Compression", MakeTav<CTavVarShort>(1, uint16_t(34713)), "Nikon NEF Compressed"},
        {"/Exif/Photo/Flash", MakeTav<CTavVarShort>(1, uint16_t(0x19)), "Auto, Fired"},
        {"/Exif/Photo/ColorSpace", MakeTav<CTavVarShort>(1, uint16_t(65535)), "Uncalibrated"},
        {"/Exif/Photo/FocalPlaneResolutionUnit", MakeTav<CTavVarShort>(1, uint16_t(3)), "cm"},
        {"/Exif/Photo/FileSource", MakeTav<CTavVarUndefined>(1, uint8_t(3)), "DSC"},
        {"/Exif/Gps/LatitudeRef", MakeTav<CTavVarAscii>("N", 0), "North latitude"},
        {"/Exif/Gps/DestLongitudeRef", MakeTav<CTavVarAscii>("W", 0), "West longitude"},
        {"/Exif/Gps/DestDistanceRef", MakeTav<CTavVarAscii>("N", 0), "Knots"},
        {"/Exif/Gps/AltitudeRef", MakeTav<CTavVarByte>(1, uint8_t(1)), "Below sea level"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry.GetTagDisplayText(registry.GetTagId(c.path), c.value.Get()), c.text) << c.path;
}

TEST_F(ExifTable, DescriptionsComeFromTheEngineExceptForTheWindowsRows)
{
    for (const char* path : {"/Exif/Image/Make", "/Exif/Photo/ExposureTime", "/Exif/Gps/LatitudeRef",
                             "/Exif/Iop/InteroperabilityIndex", "/Exif/NikonAf/AFPoint"}) {
        const uint32_t id = registry.GetTagId(path);
        ASSERT_NE(id, 0u) << path;
        // The node's own description is empty while the registry still returns one, which shows
        // that the text was fetched from the engine.
        EXPECT_STREQ(registry.FindNodeById(id)->GetDescription(), "") << path;
        EXPECT_FALSE(registry.GetTagDescription(id).empty()) << path;
    }
    // Only one word is looked for, because the wording belongs to Exiv2; the Windows text below is
    // the table's own and is compared whole.
    EXPECT_NE(registry.GetTagDescription(registry.GetTagId("/Exif/Image/Make")).find("manufacturer"), std::string::npos);
    EXPECT_EQ(registry.GetTagDescription(registry.GetTagId("/Exif/Image/WindowsKeywords")),
              "Keywords tag used by Windows, encoded in UCS2.");
}

TEST_F(ExifTable, EngineGroupsWithoutFixedNumbersFollowFromFiftyOne)
{
    int32_t number = kFirstEngineExifGroup;
    // The name is fetched anew for each number, and the loop ends at the first number without an
    // engine name, so the numbering must have no gaps.
    for (; const char* engineName = ExifGroupToEngine(number); ++number) {
        EXPECT_EQ(ExifGroupFromEngine(engineName), number) << engineName;
        const CTagsRegNode* group = registry.FindNode(std::string("/Exif/") + engineName);
        ASSERT_NE(group, nullptr) << engineName;
        // For the first engine group this is 2 << 8 | 51 = 0x0233.
        EXPECT_EQ(registry.GetNodeTagId(group), (TagFamilyExif << 8 | number)) << engineName;
    }
    EXPECT_GT(number, kFirstEngineExifGroup + 50);
    // The group has 8 bits in a tag id; number 256 would spill into the family and turn 2 into 3.
    EXPECT_LT(number, 256);
    EXPECT_EQ(ExifGroupFromEngine("GPSInfo"), 3);
    // The mapping is not one to one below 51: Sony1 is the name given back for 50, though Sony2
    // leads there too. The round trip in the loop above is therefore expected of engine groups
    // only.
    EXPECT_EQ(ExifGroupFromEngine("Sony2"), 50);
    EXPECT_STREQ(ExifGroupToEngine(50), "Sony1");
    EXPECT_EQ(ExifGroupFromEngine("NoSuchGroup"), 0);
}

TEST_F(ExifTable, EngineGroupRowsTakeTheEngineNamesAndTypes)
{
    const int32_t nikonAf = ExifGroupFromEngine("NikonAf");
    // Also catches an unknown name, which would give 0.
    ASSERT_GE(nikonAf, kFirstEngineExifGroup);
    const CTagsRegNodeTag* point = registry.FindTagNode("/Exif/NikonAf/AFPoint");
    ASSERT_NE(point, nullptr);
    // The id is composed from the looked-up number, since the number of an engine group depends on
    // which groups the library lists.
    EXPECT_EQ(registry.GetNodeTagId(point), MakeTagId(TagFamilyExif, uint32_t(nikonAf), 0x0001));
    EXPECT_EQ(point->GetType(), TavTypeByte);
    EXPECT_EQ(point->GetFlags(), 0u);
    EXPECT_NE(registry.FindTagNode("/Exif/PentaxDng/Mode"), nullptr);
    // Sub-image directories take the main image's rows, flags included.
    EXPECT_EQ(Group("SubImage5").GetChildren().size(), Group("Image").GetChildren().size());
    EXPECT_EQ(registry.FindTagNode("/Exif/SubImage5/StripOffsets")->GetFlags(),
              registry.FindTagNode("/Exif/Image/StripOffsets")->GetFlags());
    // Tag 0x0112 is Orientation. Going by id instead of path checks that ids of engine groups
    // resolve as well.
    const uint32_t orientation = MakeTagId(TagFamilyExif, uint32_t(ExifGroupFromEngine("SubImage5")), 0x0112);
    EXPECT_TRUE(registry.IsKnownTag(orientation));
    EXPECT_FALSE(registry.GetTagDescription(orientation).empty());
    EXPECT_FALSE(Group("MpfInfo").GetChildren().empty());
}

// The listed table: groups 1 to 50 (Exiv2's further groups are numbered from 51, and the
// engine's rows that complete the groups are not part of it).
TEST_F(ExifTable, HoldsEveryListedGroupRowEnumerationAndFormatter)
{
    int groups = 0, rows = 0, enumerated = 0, formatted = 0, standardPairs = 0, makerNotePairs = 0;
    // Reads the tables themselves, not the registry, so adding or removing a row, an enumeration
    // or a formatter has to be matched in the totals below.
    for (auto tables : {StandardExifGroupTables(), MakerNoteGroupTables()}) {
        for (const TavGroupTable& group : tables) {
            ++groups;
            // Groups 12 to 50 are 39 maker-note groups, which with the 11 standard ones make the
            // 50 expected below.
            const bool makerNote = group.number >= 12 && group.number <= 50;
            for (const TavTagRow& row : group.rows) {
                ++rows;
                formatted += row.formatters ? 1 : 0;
                if (!row.enumeration.empty()) {
                    ++enumerated;
                    (makerNote ? makerNotePairs : standardPairs) += static_cast<int>(row.enumeration.size());
                }
            }
        }
    }
    EXPECT_EQ(groups, 50);
    EXPECT_EQ(rows, 1080);
    EXPECT_EQ(enumerated, 273);
    EXPECT_EQ(formatted, 14);
    EXPECT_EQ(standardPairs, 255);
    // Maker-note texts come from the engine, which knows more codes than the listed 2,020.
    EXPECT_GE(makerNotePairs, 2020);
}
