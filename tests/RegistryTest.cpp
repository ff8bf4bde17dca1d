/*
 * Exercises a tag registry built from small tables: finding nodes by path or packed id, showing
 * values as text and creating values for tags. The fixture fills one registry and makes it the
 * current one, which CreateValueForTag then uses without being handed it. Where the tables have no
 * entry, the tests pin down what the engine supplies or which fallback text appears. The two tests
 * at the end stand apart from the fixture and check a registry's lifetime and the parts of an id.
 */
#include "core/TavVarPlain.h"
#include "registry/TagTable.h"

#include <gtest/gtest.h>

using namespace TAVLib;

namespace {

constexpr TavEnumPair kOrientation[] = {{1, "Horizontal (normal)"}, {6, "Rotate 90 CW"}};
// The keys are character codes: 78 is N and 83 is S. A text value is looked up by the code of its
// character, so "N" shows as "North latitude".
constexpr TavEnumPair kLatitudeRef[] = {{78, "North latitude"}, {83, "South latitude"}};
// The same key twice: the later entry wins, so 1 shows as "second".
constexpr TavEnumPair kRepeated[] = {{1, "first"}, {1, "second"}};

bool ShowTwice(const CTavVar& value, std::string& text)
{
    // Returning false hands the display back to the registry, which then shows the value's own
    // text.
    if (!IsClass(&value, CTavVarShort::ClassInfo))
        return false;
    std::string once;
    value.GetText(once, 0);
    text = once + once;
    return true;
}
constexpr TavFormatters kShowTwice{nullptr, nullptr, ShowTwice};

// Fields left out at the end of a row are zero or empty. The 8 of RowsPerStrip is the element
// count that a newly created value gets. The blank that ends "Trailing " belongs to the name, and
// a path without it finds nothing.
constexpr TavTagRow kImageRows[] = {
    {0x0110, "Model", TavTypeAscii, 0, 0, 0, {}, nullptr, "The model name."},
    {0x0112, "Orientation", TavTypeShort, 0, 0, 0, kOrientation},
    {0x0116, "RowsPerStrip", TavTypeLong, 0, 8},
    {0x0117, "Doubled", TavTypeShort, 0, 0, 0, {}, &kShowTwice},
    {0x0118, "Repeated", TavTypeShort, 0, 0, 0, kRepeated},
    {0x0119, "Trailing ", TavTypeShort},
};
constexpr TavTagRow kGpsRows[] = {
    {0x0001, "LatitudeRef", TavTypeAscii, 0, 2, 2, kLatitudeRef},
    {0x0007, "TimeStamp", TavTypeRational, 0, 3, 3},
};
constexpr TavGroupTable kExifGroups[] = {
    {1, "Image", kImageRows},
    {3, "Gps", kGpsRows},
    {46, "PanasonicMN", {}},
};

class SmallRegistry : public ::testing::Test {
protected:
    SmallRegistry()
    {
        // AddGroupTables puts its groups into the container on top, so the family has to be pushed
        // before it and popped after it.
        registry.PushContainer(registry.AddContainer(TagFamilyExif, "Exif", "EXIF metadata"));
        AddGroupTables(registry, kExifGroups);
        registry.PopContainer();
        // Relative paths start at the current container. With the root current,
        // "Exif/Image/../Gps/7" resolves like a path with a leading slash.
        registry.SetCurrentContainer(registry.GetRoot());
        MakeCurrentTagRegistry(registry);
    }

    std::string Display(const char* path, const CTavVar& value)
    {
        return registry.GetTagDisplayText(registry.GetTagId(path), &value);
    }

    CTagsRegistryServer registry;
};

} // namespace

TEST_F(SmallRegistry, PathsResolveToPackedIds)
{
    struct Case {
        const char* path;
        uint32_t id;
    };
    // An id packs family, group and tag: 2, 1 and 0x0110 make 0x02010110. A group alone gives
    // 0x0203, a family 2, the root 0xFFFFFFFF and a failed lookup 0. Empty components and "." are
    // skipped, ".." steps up, and a tag may be given by number in decimal or hexadecimal.
    const Case cases[] = {
        {"/Exif/Image/Model", 0x02010110},
        {"/Exif/Image/0x0110", 0x02010110},
        {"//Exif/./Image//Model/", 0x02010110},
        {"Exif/Image/../Gps/7", 0x02030007},
        {"/Exif/Gps", 0x0203},
        {"/Exif", 2},
        {"/", 0xFFFFFFFF},
        {"/Exif/Image/NoSuchTag", 0},
        {"", 0},
        {"/Exif/Image/Trailing", 0},
        {"/Exif/Image/Trailing ", 0x02010119},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.GetTagId(c.path), c.id) << c.path;
}

TEST_F(SmallRegistry, ComponentsBelowATagAreIgnored)
{
    EXPECT_EQ(registry.FindNode("/Exif/Image/Model/Further"), registry.FindNode("/Exif/Image/Model"));
    // Repeated slashes are skipped in short paths, but 300 of them find no node, not even the
    // root.
    EXPECT_EQ(registry.FindNode(std::string(300, '/')), nullptr);
}

TEST_F(SmallRegistry, IdsAndPathsRoundTrip)
{
    const CTagsRegNode* node = registry.FindNodeById(0x02010110);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(CTagsRegistryServer::GetNodePath(node), "/Exif/Image/Model");
    EXPECT_EQ(CTagsRegistryServer::GetNodeTagId(node), 0x02010110u);
    EXPECT_EQ(CTagsRegistryServer::GetNodePath(registry.FindNodeById(0x203)), "/Exif/Gps");
    EXPECT_EQ(registry.GetTagType(0x02030007), TavTypeRational);
    // A group is a node without a value type, which reads as 0.
    EXPECT_EQ(registry.GetTagType(0x0203), 0);
}

TEST_F(SmallRegistry, AliasStepsToItsTarget)
{
    // AddAlias works on the current container, so the family is made current first and the root
    // again afterwards. The cast is needed because FindNode returns a const node.
    registry.SetCurrentContainer(const_cast<CTagsRegNodeContainer*>(
        static_cast<const CTagsRegNodeContainer*>(registry.FindNode("/Exif"))));
    registry.AddAlias(2, "Photo", registry.FindNode("/Exif/Image"), nullptr);
    registry.SetCurrentContainer(registry.GetRoot());
    // Both paths give the same node, not a copy, so pointers can be compared.
    EXPECT_EQ(registry.FindNode("/Exif/Photo/Model"), registry.FindNode("/Exif/Image/Model"));
}

TEST_F(SmallRegistry, EnumerationsDisplayTextOrUndefined)
{
    EXPECT_EQ(Display("/Exif/Image/Orientation", CTavVarShort(1, 6)), "Rotate 90 CW");
    EXPECT_EQ(Display("/Exif/Image/Orientation", CTavVarShort(1, 9)), "<undefined>");
    EXPECT_EQ(Display("/Exif/Gps/LatitudeRef", CTavVarAscii("N", 0)), "North latitude");
    EXPECT_EQ(Display("/Exif/Image/Repeated", CTavVarShort(1, 1)), "second");
}

TEST_F(SmallRegistry, DisplayUsesHookThenValueText)
{
    EXPECT_EQ(Display("/Exif/Image/Doubled", CTavVarShort(1, 4)), "44");
    // A value of another type than the tag's (a datum the file stores so) shows its own text.
    EXPECT_EQ(Display("/Exif/Image/Doubled", CTavVarLong(1, 4)), "4");
    EXPECT_EQ(Display("/Exif/Image/Model", CTavVarAscii("X100", 0)), "X100");
    EXPECT_EQ(registry.GetTagDisplayText(0x02010110, nullptr), "<undefined>");
}

TEST_F(SmallRegistry, EngineRendersMakerNoteTagsOutsideTheTable)
{
    // Canon's camera-settings Macro tag (group 13) is not in this table; the engine prints it.
    const CTavVarShort macro(1, 1);
    EXPECT_EQ(registry.GetTagDisplayText(MakeTagId(2, 13, 1), &macro), "On");
    // Group 99 is in no table and the engine does not render it either, which leaves the plain
    // elements.
    const CTavVarShort plain(2, 3);
    EXPECT_EQ(registry.GetTagDisplayText(MakeTagId(2, 99, 1), &plain), "3 3");
}

TEST_F(SmallRegistry, NamesAndTitlesFallBackToTheEngine)
{
    // The fallback name shows the packed id in hexadecimal, 04010077. An XMP id counts as known
    // even so, while an IPTC id counts only when the engine has the dataset, as 999 below shows.
    const uint32_t xmpId = MakeTagId(4, 1, 0x77);
    EXPECT_EQ(registry.GetTagName(xmpId), "Unknown tag [04010077]");
    EXPECT_EQ(registry.GetTagTitle(xmpId), "XMP_UNKOWN_TAG");
    EXPECT_TRUE(registry.IsKnownTag(xmpId));

    const uint32_t keywords = MakeTagId(3, 2, 25);
    EXPECT_EQ(registry.GetTagName(keywords), "Keywords");
    EXPECT_TRUE(registry.IsKnownTag(keywords));
    EXPECT_FALSE(registry.GetTagDescription(keywords).empty());
    EXPECT_FALSE(registry.IsKnownTag(MakeTagId(3, 2, 999)));

    // The table has no group 2, so this name comes from the engine.
    EXPECT_EQ(registry.GetTagName(MakeTagId(2, 2, 0x829a)), "Exposure Time");
    EXPECT_EQ(registry.GetTagDescription(0x02010110), "The model name.");
    EXPECT_EQ(registry.GetTagName(MakeTagId(9, 1, 1)), "Unknown tag [09010001]");
}

TEST_F(SmallRegistry, FactoryFollowsTheTagNode)
{
    // The tag's row sets both class and count: eight elements for RowsPerStrip, three rationals
    // for TimeStamp, each starting at 0/1. The id of a group or of a tag without a row gives an
    // empty pointer.
    CTavVarPtr rows = CreateValueForTag(0x02010116);
    ASSERT_TRUE(IsClass(rows.Get(), CTavVarLong::ClassInfo));
    EXPECT_EQ(rows->GetCount(), 8);
    CTavVarPtr time = CreateValueForTag(0x02030007);
    ASSERT_TRUE(time);
    std::string text;
    time->GetText(text, 0);
    EXPECT_EQ(text, "0/1 0/1 0/1");
    EXPECT_TRUE(IsClass(CreateValueForTag(0x02010110).Get(), CTavVarAscii::ClassInfo));
    EXPECT_FALSE(CreateValueForTag(0x0201));
    EXPECT_FALSE(CreateValueForTag(0x02010999));
}

TEST_F(SmallRegistry, TagNodeTurnsTextIntoValue)
{
    const CTagsRegNodeTag* tag = registry.FindTagNode("/Exif/Gps/TimeStamp");
    ASSERT_NE(tag, nullptr);
    CTavVarPtr value;
    // The new value has the three elements of its row before the text is read, so "12/1" replaces
    // the first and the others stay 0/1.
    ASSERT_TRUE(tag->CreateValueFromText(value, "12/1"));
    std::string text;
    ASSERT_TRUE(tag->ValueToText(value.Get(), text));
    EXPECT_EQ(text, "12/1 0/1 0/1");
}

TEST(RegistryLifetime, DestroyedRegistryIsNoLongerCurrent)
{
    {
        // The inner scope destroys the registry before the last check. Its destructor has to clear
        // the current pointer, which would otherwise refer to a dead object.
        CTagsRegistryServer registry;
        BuildTagRegistry(registry);
        EXPECT_EQ(GetTagRegistry(), &registry);
    }
    EXPECT_EQ(GetTagRegistry(), nullptr);
}

TEST(TagIds, ShapesAndParts)
{
    // The size of an id tells its shape: four bytes hold a tag, two a group and one a family. A
    // part that the shape lacks reads as -1, which keeps it apart from a real number 0.
    EXPECT_EQ(GetFamilyNumber(0x02030007), 2);
    EXPECT_EQ(GetGroupNumber(0x02030007), 3);
    EXPECT_EQ(GetTagNumber(0x02030007), 7);
    EXPECT_EQ(GetFamilyNumber(0x0203), 2);
    EXPECT_EQ(GetGroupNumber(0x0203), 3);
    EXPECT_EQ(GetTagNumber(0x0203), -1);
    EXPECT_EQ(GetFamilyNumber(4), 4);
    EXPECT_EQ(GetGroupNumber(4), -1);
}
