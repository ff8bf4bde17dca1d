/*
 * Checks how CTavMetadata keeps an ordered list of entries, each with a tag id, a value and a
 * status, in which an id may occur more than once. Most tests add entries, mark them as read with
 * SetAllStatus, make an edit and then compare the ids, statuses and texts that small helpers
 * collect from the list. The mark has to come before the edit, because new entries start out as
 * changed and would hide what the edit touched. Setting a value looks its tag up in the current
 * registry, so tests that do it use the fixture, which builds one; the plain ones do without.
 */
#include "core/TavVarPlain.h"
#include "image/TavMetadata.h"
#include "registry/TagTable.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

using namespace TAVLib;

namespace {

// The arguments are family, group and tag. The filters further down use the first two: family 2
// with group 3, the GPS tags, is 0x203.
constexpr uint32_t kModel = MakeTagId(TagFamilyExif, 1, 0x0110);
constexpr uint32_t kOrientation = MakeTagId(TagFamilyExif, 1, 0x0112);
constexpr uint32_t kPixelX = MakeTagId(TagFamilyExif, 2, 0xA002);
constexpr uint32_t kLatitudeRef = MakeTagId(TagFamilyExif, 3, 0x0001);
constexpr uint32_t kTimeStamp = MakeTagId(TagFamilyExif, 3, 0x0007);
constexpr uint32_t kKeywords = MakeTagId(TagFamilyIptc, 2, 25);
// It has no row in the tables below, so it serves only where an entry is added directly, which
// needs no registered tag.
constexpr uint32_t kXmpTitle = MakeTagId(TagFamilyXmp, 1, 5);
// The Image group has no row for this number, so a lookup finds nothing and setting a value must
// be refused.
constexpr uint32_t kUnregistered = MakeTagId(TagFamilyExif, 1, 0x9999);

constexpr TavTagRow kImageRows[] = {{0x0110, "Model", TavTypeAscii}, {0x0112, "Orientation", TavTypeShort}};
constexpr TavTagRow kPhotoRows[] = {{0xA002, "PixelXDimension", TavTypeLong}};
constexpr TavTagRow kGpsRows[] = {{0x0001, "GPSLatitudeRef", TavTypeAscii},
                                  {0x0007, "GPSTimeStamp", TavTypeRational, 0, 3, 3}};
constexpr TavTagRow kApplicationRows[] = {{25, "Keywords", TavTypeAscii, TagRepeatable}};
constexpr TavGroupTable kExifGroups[] = {{1, "Image", kImageRows}, {2, "Photo", kPhotoRows}, {3, "Gps", kGpsRows}};
constexpr TavGroupTable kIptcGroups[] = {{2, "Application", kApplicationRows}};

void AddFamily(CTagsRegistryServer& registry, int32_t number, const char* name, std::span<const TavGroupTable> groups)
{
    // The family has to hang directly under the root, so the root is made current first. Pushing
    // the new container makes the groups land inside it, and popping it leaves the registry as it
    // was for the next family.
    registry.SetCurrentContainer(registry.GetRoot());
    registry.PushContainer(registry.AddContainer(number, name, name));
    AddGroupTables(registry, groups);
    registry.PopContainer();
}

// The registry is built (which makes it current) and its Exif and Iptc families are then shadowed by
// small ones: a later child with the same number wins the lookup, so the built-in tables do not matter here.
class MetadataTest : public testing::Test {
protected:
    // The order matters: the small families win only because they are added after the built-in
    // ones. GoogleTest makes a new fixture object for each test, so no test sees tags added by
    // another.
    void SetUp() override
    {
        BuildTagRegistry(m_registry);
        AddFamily(m_registry, TagFamilyExif, "Exif", kExifGroups);
        AddFamily(m_registry, TagFamilyIptc, "Iptc", kIptcGroups);
    }

    CTagsRegistryServer m_registry;
};

CTavVarPtr Ascii(const char* text) { return MakeTav<CTavVarAscii>(text, 0); }

std::string Text(const CTavVarPtr& value)
{
    std::string text = "<none>";
    if (value)
        value->GetText(text, 0);
    return text;
}

// The filter has to go to GetFirst and GetNext alike, or the walk would start in one family and go
// on through others. The position turns false after the last match.
std::vector<uint32_t> Ids(const CTavMetadata& metadata, uint16_t filter = 0)
{
    std::vector<uint32_t> ids;
    for (MetadataPosition p = metadata.GetFirst(filter); p; metadata.GetNext(p, filter))
        ids.push_back(metadata.GetEntry(p).id);
    return ids;
}

// Some tests compare with plain numbers: 0 is EntryAsRead and 1 is EntryChanged.
std::vector<uint32_t> Statuses(const CTavMetadata& metadata)
{
    std::vector<uint32_t> statuses;
    for (MetadataPosition p = metadata.GetFirst(); p; metadata.GetNext(p))
        statuses.push_back(metadata.GetEntry(p).status);
    return statuses;
}

// The texts of every entry with the id, in order.
std::vector<std::string> Occurrences(const CTavMetadata& metadata, uint32_t id)
{
    std::vector<std::string> texts;
    // The search resumes behind the position it is given; if it included that entry, this loop
    // would never end.
    for (MetadataPosition p = metadata.FindEntry(id); p; p = metadata.FindEntry(id, p))
        texts.push_back(Text(metadata.GetEntry(p).value));
    return texts;
}

} // namespace

TEST_F(MetadataTest, SetValueOfTagPresentThreeTimesLeavesOneChangedEntryAtTheFirstPlace)
{
    CTavMetadata metadata;
    metadata.AddEntry(kModel, Ascii("a"));
    metadata.AddEntry(kOrientation, MakeTav<CTavVarShort>(1, uint16_t(1)));
    metadata.AddEntry(kModel, Ascii("b"));
    metadata.AddEntry(kLatitudeRef, Ascii("N"));
    metadata.AddEntry(kModel, Ascii("c"));
    metadata.SetAllStatus(EntryAsRead);
    // The handle is kept so that the end of the test can show that the entry holds a value of its
    // own, not the caller's object.
    const CTavVarPtr given = Ascii("new");

    ASSERT_TRUE(metadata.SetValue(kModel, given));

    // Of the five entries, "a" takes the new value at its place, and "b" and "c" go. The entries
    // between them keep their order and their status.
    EXPECT_EQ(Ids(metadata), (std::vector<uint32_t>{kModel, kOrientation, kLatitudeRef}));
    EXPECT_EQ(Statuses(metadata), (std::vector<uint32_t>{EntryChanged, EntryAsRead, EntryAsRead}));
    EXPECT_EQ(Text(metadata.GetValue(kModel)), "new");
    EXPECT_NE(metadata.GetValue(kModel).Get(), given.Get());
}

TEST_F(MetadataTest, RefusedValuesChangeNothing)
{
    struct Case {
        const char* why;
        uint32_t id;
        CTavVarPtr value;
    };
    // The type must match exactly: a short is refused for a long tag although 7 would fit. The id
    // 0x0201 names family 2, group 1 and no tag, and an empty value does not get round that check.
    const Case cases[] = {
        {"short for a long tag", kPixelX, MakeTav<CTavVarShort>(1, uint16_t(7))},
        {"ascii for a rational tag", kTimeStamp, Ascii("12/1")},
        {"tag without a node", kUnregistered, Ascii("x")},
        {"group id", 0x0201, Ascii("x")},
        {"empty value for a group id", 0x0201, {}},
    };
    for (const Case& c : cases) {
        CTavMetadata metadata;
        metadata.AddEntry(kPixelX, MakeTav<CTavVarLong>(1, 640u));
        metadata.AddEntry(kTimeStamp, MakeTav<CTavVarRational>(3, TavRational{}));
        metadata.SetAllStatus(EntryAsRead);

        EXPECT_FALSE(metadata.SetValue(c.id, c.value)) << c.why;
        // Occurrence 0 aims at an entry that exists in the first two cases, occurrence 2 lies past
        // the end and would append. Neither path may skip the checks.
        EXPECT_FALSE(metadata.SetValueAt(c.id, 0, c.value)) << c.why;
        EXPECT_FALSE(metadata.SetValueAt(c.id, 2, c.value)) << c.why;

        EXPECT_EQ(Ids(metadata), (std::vector<uint32_t>{kPixelX, kTimeStamp})) << c.why;
        EXPECT_EQ(Statuses(metadata), (std::vector<uint32_t>{EntryAsRead, EntryAsRead})) << c.why;
        EXPECT_EQ(Text(metadata.GetValue(kPixelX)), "640") << c.why;
    }
}

TEST_F(MetadataTest, SetValueOfEmptyValueMarksTheTagForDeletion)
{
    CTavMetadata metadata;
    metadata.AddEntry(kModel, Ascii("cam"));
    metadata.AddEntry(kModel, Ascii("cam 2"));
    metadata.SetAllStatus(EntryAsRead);

    // One entry without a value stays, marked as changed, because it carries the deletion to
    // whoever reads the list next. The second occurrence is dropped.
    ASSERT_TRUE(metadata.SetValue(kModel, {}));
    // The tag was not in the list at all, and it still gets such an entry.
    ASSERT_TRUE(metadata.SetValue(kOrientation, {}));

    ASSERT_EQ(Ids(metadata), (std::vector<uint32_t>{kModel, kOrientation}));
    for (MetadataPosition p = metadata.GetFirst(); p; metadata.GetNext(p)) {
        EXPECT_FALSE(metadata.GetEntry(p).value);
        EXPECT_EQ(metadata.GetEntry(p).status, EntryChanged);
    }
}

TEST_F(MetadataTest, FamilyFilterSelectsFamiliesAndGroupsButNeverIdZero)
{
    CTavMetadata metadata;
    for (uint32_t id : {kModel, kLatitudeRef, kKeywords, 0u, kXmpTitle, kTimeStamp, kPixelX})
        metadata.AddEntry(id, Ascii("x"));

    struct Case {
        uint16_t filter;
        std::vector<uint32_t> ids;
    };
    // Filter 0 takes the whole list, the entry with id 0 included, and the other filters leave
    // that entry out. A number below 0x100 picks a family; 0x201 picks group 1 of family 2.
    // Matches come in list order.
    const Case cases[] = {
        {0, {kModel, kLatitudeRef, kKeywords, 0u, kXmpTitle, kTimeStamp, kPixelX}},
        {2, {kModel, kLatitudeRef, kTimeStamp, kPixelX}},
        {0x203, {kLatitudeRef, kTimeStamp}},
        {0x201, {kModel}},
        {3, {kKeywords}},
        {4, {kXmpTitle}},
        {1, {}},
        {0x204, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(metadata.GetEntryCount(c.filter), static_cast<int32_t>(c.ids.size())) << c.filter;
        EXPECT_EQ(Ids(metadata, c.filter), c.ids) << c.filter;
    }
}

TEST_F(MetadataTest, MergeChangedFromCopyMarkedAsReadChangesNothing)
{
    CTavMetadata image;
    image.AddEntry(kModel, Ascii("cam"));
    image.AddEntry(kOrientation, MakeTav<CTavVarShort>(1, uint16_t(1)));
    image.SetAllStatus(EntryAsRead);
    CTavMetadata copy(image);
    ASSERT_TRUE(copy.SetValue(kModel, Ascii("other")));
    copy.AddEntry(kLatitudeRef, Ascii("N"));
    // Copying marks the entries as changed, and so do the edits, so this call takes back all of
    // those marks. The merge goes by status alone and must not notice that the values differ.
    copy.SetAllStatus(EntryAsRead);

    image.MergeChanged(copy);

    EXPECT_EQ(Ids(image), (std::vector<uint32_t>{kModel, kOrientation}));
    EXPECT_EQ(Statuses(image), (std::vector<uint32_t>{EntryAsRead, EntryAsRead}));
    EXPECT_EQ(Text(image.GetValue(kModel)), "cam");
}

TEST_F(MetadataTest, MergeChangedCopiesIntoTheStoredValueAndMarksItChanged)
{
    CTavMetadata image;
    image.AddEntry(kModel, Ascii("cam"));
    // AddEntry takes a short for this long tag, since it does not check types as SetValue does.
    // The merge below thus meets a stored value of another class.
    image.AddEntry(kPixelX, MakeTav<CTavVarShort>(1, uint16_t(640)));
    image.AddEntry(kOrientation, MakeTav<CTavVarShort>(1, uint16_t(1)));
    image.SetAllStatus(EntryAsRead);
    const CTavVar* storedModel = image.GetValue(kModel).Get();

    CTavMetadata edits;
    edits.AddEntry(kModel, Ascii("new"));
    edits.AddEntry(kPixelX, MakeTav<CTavVarLong>(1, 1024u));
    edits.AddEntry(kOrientation, CTavVarPtr());
    const CTavVarPtr latitudeRef = Ascii("S");
    edits.AddEntry(kLatitudeRef, latitudeRef);
    // This entry keeps its value but counts as read, so the merge must pass over it; its id is
    // missing from the expected list.
    edits.AddEntry(kTimeStamp, MakeTav<CTavVarRational>(3, TavRational{})).status = EntryAsRead;

    image.MergeChanged(edits);

    EXPECT_EQ(Ids(image), (std::vector<uint32_t>{kModel, kPixelX, kOrientation, kLatitudeRef}));
    EXPECT_EQ(Statuses(image), (std::vector<uint32_t>(4, EntryChanged)));
    // Where the classes agree, the new content goes into the object already stored, so handles to
    // it see the change. For the short that becomes a long, a value of the new class has to take
    // its place.
    EXPECT_EQ(image.GetValue(kModel).Get(), storedModel);
    EXPECT_EQ(Text(image.GetValue(kModel)), "new");
    EXPECT_TRUE(IsClass(image.GetValue(kPixelX).Get(), CTavVarLong::ClassInfo));
    EXPECT_EQ(Text(image.GetValue(kPixelX)), "1024");
    EXPECT_FALSE(image.GetValue(kOrientation));
    // A tag the image lacked is appended with a copy, so the two lists do not share the object.
    EXPECT_NE(image.GetValue(kLatitudeRef).Get(), latitudeRef.Get());
    EXPECT_EQ(Text(image.GetValue(kLatitudeRef)), "S");
}

TEST_F(MetadataTest, MergeChangedLandsARepeatedDatasetEditedInACopyItemByItem)
{
    CTavMetadata image;
    image.AddEntry(kKeywords, Ascii("beach"));
    image.AddEntry(kModel, Ascii("cam"));
    image.AddEntry(kKeywords, Ascii("sea"));
    image.AddEntry(kKeywords, Ascii("old"));
    image.SetAllStatus(EntryAsRead);
    CTavMetadata copy(image);
    // Copy construction marks each entry as changed. Without this reset, "beach" and "cam" would
    // be merged as edits too.
    copy.SetAllStatus(EntryAsRead);
    ASSERT_TRUE(copy.SetValueFromTextAt(kKeywords, 1, "Zoë"));
    // The item is emptied, not removed, so that it still counts as occurrence 2. Removing it would
    // move the item added next from 3 to 2, and the merge would put it over "old".
    copy.GetEntry(copy.FindOccurrence(kKeywords, 2)).value.Reset();
    copy.GetEntry(copy.FindOccurrence(kKeywords, 2)).status = EntryChanged;
    ASSERT_TRUE(copy.SetValueFromTextAt(kKeywords, 3, "東京"));

    image.MergeChanged(copy);

    EXPECT_EQ(Occurrences(image, kKeywords), (std::vector<std::string>{"beach", "Zoë", "<none>", "東京"}));
    // In list order these are "beach", "cam", "sea", "old" and the appended item. Only the last
    // three were touched in the copy.
    EXPECT_EQ(Statuses(image), (std::vector<uint32_t>{EntryAsRead, EntryAsRead, EntryChanged, EntryChanged, EntryChanged}));
}

TEST_F(MetadataTest, AssignCopiesEntriesWithoutXmpNames)
{
    CTavMetadata source;
    MetadataEntry& xmp = source.AddEntry(0, Ascii("value"));
    xmp.xmpName = CTavXmpName("Xmp.foo.bar");
    xmp.status = EntryAsRead;
    CTavMetadata target;
    target.AddEntry(kModel, Ascii("cam"));

    // Assigning replaces the list, so the target's own entry goes. The copies have values of their
    // own, count as changed whatever the source's status was, and lose their XMP names.
    target.Assign(source);

    ASSERT_EQ(Ids(target), (std::vector<uint32_t>{0u}));
    const MetadataEntry& copied = target.GetEntry(target.GetFirst());
    EXPECT_TRUE(copied.xmpName.empty());
    EXPECT_EQ(copied.status, EntryChanged);
    EXPECT_NE(copied.value.Get(), xmp.value.Get());
    EXPECT_EQ(Text(copied.value), "value");
}

TEST_F(MetadataTest, TextAccessGoesThroughTheTagsKind)
{
    CTavMetadata metadata;
    std::string text;

    // The registered type decides how the text is parsed: here it becomes a rational with three
    // parts, and the two not given are filled with 0/1.
    ASSERT_TRUE(metadata.SetValueFromText(kTimeStamp, "12/1"));
    EXPECT_TRUE(IsClass(metadata.GetValue(kTimeStamp).Get(), CTavVarRational::ClassInfo));
    ASSERT_TRUE(metadata.GetValueText(kTimeStamp, text));
    EXPECT_EQ(text, "12/1 0/1 0/1");

    EXPECT_FALSE(metadata.SetValueFromText(kUnregistered, "x"));
    // Reading text takes both an entry and a registered tag: the model has a tag but no entry, and
    // the unregistered id below has an entry but no tag.
    EXPECT_FALSE(metadata.GetValueText(kModel, text));
    metadata.AddEntry(kUnregistered, Ascii("x"));
    EXPECT_FALSE(metadata.GetValueText(kUnregistered, text));
    EXPECT_EQ(metadata.GetEntryCount(), 2);
}

TEST_F(MetadataTest, CopyConstructionMarksEveryEntryChangedAndOwnsItsValues)
{
    CTavMetadata original;
    original.AddEntry(kModel, Ascii("cam"));
    original.AddEntry(kKeywords, Ascii("k"));
    original.SetAllStatus(EntryAsRead);

    CTavMetadata copy(original);
    // This writes straight into the copy's value, so the original's text would change with it if
    // the two lists shared their values.
    copy.GetValue(kModel)->SetText("changed", 0);

    EXPECT_EQ(Ids(copy), Ids(original));
    EXPECT_EQ(Statuses(copy), (std::vector<uint32_t>{EntryChanged, EntryChanged}));
    EXPECT_EQ(Text(original.GetValue(kModel)), "cam");
}

TEST(Metadata, PositionsSurviveUnrelatedInsertionsAndRemovals)
{
    CTavMetadata metadata;
    for (uint32_t id : {kModel, kOrientation, kPixelX})
        metadata.AddEntry(id, Ascii("x"));
    // A position has to stand for the entry and not for its index: the removal before it moves the
    // entry from place 1 to place 0.
    MetadataPosition middle = metadata.FindEntry(kOrientation);

    metadata.RemoveAt(metadata.FindEntry(kModel));
    metadata.AddEntry(kKeywords, Ascii("k"));
    metadata.RemoveAt(metadata.FindEntry(kPixelX));

    EXPECT_EQ(metadata.GetEntry(middle).id, kOrientation);
    EXPECT_EQ(metadata.GetFirst(), middle);
    // The old neighbour behind this entry was removed after the position was taken, so the step
    // must lead to the keyword added since.
    metadata.GetNext(middle);
    EXPECT_EQ(metadata.GetEntry(middle).id, kKeywords);
    metadata.GetNext(middle);
    EXPECT_FALSE(middle);
}

TEST(Metadata, RemoveIdAfterAPositionKeepsEarlierOccurrences)
{
    CTavMetadata metadata;
    for (const char* text : {"k1", "k2", "k3"}) {
        metadata.AddEntry(kKeywords, Ascii(text));
        metadata.AddEntry(kModel, Ascii("cam"));
    }

    // Removal starts behind the given position, so "k1" itself stays. Of six entries, "k2" and
    // "k3" go, which leaves one keyword and three models.
    metadata.RemoveId(kKeywords, metadata.FindOccurrence(kKeywords, 0));
    EXPECT_EQ(Occurrences(metadata, kKeywords), (std::vector<std::string>{"k1"}));
    EXPECT_EQ(metadata.GetEntryCount(), 4);

    metadata.RemoveId(kModel);
    EXPECT_EQ(Ids(metadata), (std::vector<uint32_t>{kKeywords}));
    metadata.RemoveAll();
    EXPECT_EQ(metadata.GetEntryCount(), 0);
    EXPECT_FALSE(metadata.GetFirst());
}

TEST(Metadata, AddEntrySharesAHandleButClonesARawValue)
{
    CTavMetadata metadata;
    const CTavVarPtr shared = Ascii("shared");
    // This value lives on the stack and is gone when the test ends, so the entry must hold a
    // clone. A handle can be shared because it keeps its object alive.
    CTavVarAscii raw("raw", 0);

    EXPECT_EQ(metadata.AddEntry(kModel, shared).value.Get(), shared.Get());
    MetadataEntry& cloned = metadata.AddEntry(kModel, raw);
    EXPECT_NE(cloned.value.Get(), &raw);
    EXPECT_EQ(Text(cloned.value), "raw");
    EXPECT_EQ(Statuses(metadata), (std::vector<uint32_t>{EntryChanged, EntryChanged}));
}

TEST(Metadata, AppendingOrAssigningItselfKeepsTheEntries)
{
    CTavMetadata metadata;
    metadata.AddEntry(kModel, Ascii("a"));
    metadata.AddEntry(kKeywords, Ascii("b"));

    // Only the entries present at the start may be appended. A loop that ran to the moving end of
    // the list would not stop.
    metadata.Append(metadata);
    EXPECT_EQ(Ids(metadata), (std::vector<uint32_t>{kModel, kKeywords, kModel, kKeywords}));
    // Clearing the target before copying would empty the source as well, since they are the same
    // list.
    metadata.Assign(metadata);
    EXPECT_EQ(metadata.GetEntryCount(), 4);
}

TEST_F(MetadataTest, SetValueAtChangesOnlyThatOccurrence)
{
    CTavMetadata metadata;
    for (const char* text : {"a", "b", "c"}) {
        metadata.AddEntry(kKeywords, Ascii(text));
        metadata.AddEntry(kModel, Ascii("cam"));
    }
    metadata.SetAllStatus(EntryAsRead);

    // Occurrences count only entries with this id: number 1 is the second keyword, which stands at
    // place 2 of the list, behind a model. That is where the single 1 in the statuses belongs.
    ASSERT_TRUE(metadata.SetValueFromTextAt(kKeywords, 1, "B"));

    EXPECT_EQ(Occurrences(metadata, kKeywords), (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(Statuses(metadata), (std::vector<uint32_t>{0, 0, 1, 0, 0, 0}));
}

TEST_F(MetadataTest, SetValueAtBeyondTheLastOccurrenceAppendsOneEntry)
{
    CTavMetadata metadata;
    metadata.AddEntry(kKeywords, Ascii("a"));
    metadata.AddEntry(kModel, Ascii("cam"));
    metadata.SetAllStatus(EntryAsRead);

    ASSERT_TRUE(metadata.SetValueFromTextAt(kKeywords, 1, "b"));
    // With two keywords present, index 5 still adds a single entry, which becomes occurrence 2.
    // The gap is not filled with empty ones.
    ASSERT_TRUE(metadata.SetValueAt(kKeywords, 5, Ascii("c")));
    // A negative index is refused instead of being taken as the first or the last occurrence, and
    // FindOccurrence likewise finds nothing for it.
    EXPECT_FALSE(metadata.SetValueFromTextAt(kKeywords, -1, "d"));
    EXPECT_FALSE(metadata.SetValueFromTextAt(kUnregistered, 0, "d"));

    EXPECT_EQ(Occurrences(metadata, kKeywords), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Ids(metadata), (std::vector<uint32_t>{kKeywords, kModel, kKeywords, kKeywords}));
    EXPECT_EQ(Statuses(metadata), (std::vector<uint32_t>{0, 0, 1, 1}));
    EXPECT_EQ(Text(metadata.GetEntry(metadata.FindOccurrence(kKeywords, 2)).value), "c");
    EXPECT_FALSE(metadata.FindOccurrence(kKeywords, 3));
    EXPECT_FALSE(metadata.FindOccurrence(kKeywords, -1));
}
