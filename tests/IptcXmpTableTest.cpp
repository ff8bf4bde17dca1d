/*
 * Checks the IPTC and XMP branches of the tag registry against hand-written expectations: packed
 * ids, group sizes, row bounds and where descriptions come from. A fixture builds a whole registry
 * for each test, which then looks things up in it. The later tests need no registry: they put XMP
 * prefixes and property names straight to the lookup functions, whose numbers must agree with the
 * ids the registry gives. The last one runs those lookups from several threads at once.
 */
#include "registry/ExivTagInfo.h"
#include "registry/TagsRegistry.h"
#include "registry/XmpProperties.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

using namespace TAVLib;

namespace {

class BuiltRegistry : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees a registry that another
    // one used.
    BuiltRegistry() { BuildTagRegistry(registry); }

    // Counts direct children alone, not those of nested groups. A node that is no container counts
    // as 0, so a path that names a tag shows up as a wrong count.
    size_t ChildCount(const char* path) const
    {
        const auto* container = TavCast<CTagsRegNodeContainer>(registry.FindNode(path));
        return container ? container->GetChildren().size() : 0;
    }

    CTagsRegistryServer registry;
};

// TEST_F takes the suite name from the fixture class, so an empty subclass is enough to report
// each family's tests under its own name.
class IptcTable : public BuiltRegistry {};
class XmpTable : public BuiltRegistry {};

struct PathCase {
    const char* path;
    uint32_t id;
};

// An id packs family, group and number into 8, 8 and 16 bits: 0x03020019 is family 3, record 2,
// dataset 0x19 = 25. The id 0 stands for a path that leads to no tag. The tab in one name belongs
// to it, so the same path without the tab finds nothing.
constexpr PathCase kPathCases[] = {
    {"/Iptc/Application/Keywords", 0x03020019},
    {"/Iptc/Envelope/ModelVersion", 0x03010000},
    {"/Iptc/Envelope/FileName", 0x03010001},
    {"/Iptc/Envelope/ServiceIdentifier", 0x0301001E},
    {"/Iptc/Application/PreviewData", 0x030200CA},
    {"/Xmp/Rights Management/Web Statement", 0x04030004},
    {"/Xmp/Dublin Core Schema/Contributor", 0x04010000},
    {"/Xmp/Exif/White Balance", 0x040C004D},
    {"/Xmp/Microsoft Photo/Rating Percent", 0x04100008},
    {"/Xmp/Adobe Dynamic Media Group/Audio Channel Type\t", 0x04070005},
    {"/Xmp/Adobe Dynamic Media Group/Audio Channel Type", 0},
    {"/Xmp/Xmp/Thumbnails", 0},
};

TEST_F(BuiltRegistry, ResolvesIptcAndXmpPathsToPackedIds)
{
    for (const PathCase& c : kPathCases)
        EXPECT_EQ(registry.GetTagId(c.path), c.id) << c.path;
}

TEST_F(BuiltRegistry, GroupsHoldEveryRow)
{
    // Only rows with a registry name become nodes, so a group can hold fewer children than its
    // namespace has properties.
    constexpr std::pair<const char*, size_t> kCounts[] = {
        {"/Iptc", 2},
        {"/Iptc/Envelope", 15},
        {"/Iptc/Application", 57},
        // The sixteen namespaces and the group of all others.
        {"/Xmp", 17},
        {"/Xmp/Dublin Core Schema", 15},
        {"/Xmp/Xmp", 10},
        {"/Xmp/Adobe Dynamic Media Group", 57},
        {"/Xmp/Exif", 78},
        {"/Xmp/Microsoft Photo", 9},
    };
    for (const auto& [path, count] : kCounts)
        EXPECT_EQ(ChildCount(path), count) << path;
}

TEST_F(IptcTable, RowsCarryTypeFlagsAndByteBounds)
{
    // The counts are bytes, not elements: ModelVersion is a single short and has 2 and 2.
    struct RowCase {
        const char* path;
        int32_t type;
        uint32_t flags;
        int32_t minCount;
        int32_t maxCount;
    };
    constexpr RowCase kRows[] = {
        {"/Iptc/Envelope/FileName", TavTypeAscii, 0, 0, 0},
        {"/Iptc/Envelope/ModelVersion", TavTypeShort, TagMandatory, 2, 2},
        {"/Iptc/Envelope/DateSent", TavTypeIptcDate, TagMandatory, 8, 8},
        {"/Iptc/Envelope/TimeSent", TavTypeIptcTime, 0, 11, 11},
        {"/Iptc/Envelope/CodedCharacterSet", TavTypeUndefined, 0, 0, 32},
        {"/Iptc/Application/Keywords", TavTypeAscii, TagRepeatable, 0, 64},
        {"/Iptc/Application/PreviewData", TavTypeUndefined, 0, 0, 256000},
    };
    for (const RowCase& c : kRows) {
        const CTagsRegNodeTag* tag = registry.FindTagNode(c.path);
        // Ends the test at a missing row, because the checks below dereference the tag.
        ASSERT_NE(tag, nullptr) << c.path;
        EXPECT_EQ(tag->GetType(), c.type) << c.path;
        EXPECT_EQ(tag->GetFlags(), c.flags) << c.path;
        EXPECT_EQ(tag->GetMinCount(), c.minCount) << c.path;
        EXPECT_EQ(tag->GetMaxCount(), c.maxCount) << c.path;
    }
}

TEST_F(IptcTable, DescriptionsComeFromEngineByDatasetNumberEvenForRenamedRows)
{
    // Record and dataset as they stand in the id: {2, 25} is 0x03020019, the Keywords row, and {1,
    // 30} is 0x0301001E.
    constexpr std::pair<int32_t, int32_t> kDatasets[] = {{2, 25}, {1, 30}, {1, 50}, {2, 22}};
    for (const auto& [record, dataset] : kDatasets) {
        std::string description = registry.GetTagDescription(MakeTagId(TagFamilyIptc, record, dataset));
        // Without this check two empty strings would agree and pass the comparison below.
        EXPECT_FALSE(description.empty()) << record << ":" << dataset;
        EXPECT_EQ(description, ExivIptcDescription(record, dataset)) << record << ":" << dataset;
    }
}

TEST_F(IptcTable, FileNameHasItsOwnDescriptionNotEnginesUnknownText)
{
    std::string description = registry.GetTagDescription(registry.GetTagId("/Iptc/Envelope/FileName"));
    EXPECT_FALSE(description.empty());
    EXPECT_NE(description, ExivIptcDescription(1, 1));
}

TEST_F(XmpTable, EveryTagSitsAtItsPropertyNumber)
{
    for (const TavXmpNamespace& space : XmpNamespaces()) {
        for (const TavXmpRow& row : space.rows) {
            // The number must hold in both directions: the property name gives it, and it leads to
            // the node with the row's name. A row without a registry name keeps its number but
            // must have no node.
            EXPECT_EQ(GetXmpPropertyNumber(space.index, row.property), row.number)
                << space.prefix << " " << row.property;
            const CTagsRegNode* node = registry.FindNodeByNumbers({TagFamilyXmp, space.index, row.number});
            if (row.registryName)
                EXPECT_STREQ(node ? node->GetName() : "", row.registryName) << space.prefix << " " << row.property;
            else
                EXPECT_EQ(node, nullptr) << space.prefix << " " << row.property;
        }
    }
}

TEST_F(XmpTable, TagsAreTypedAndDescribedByEngine)
{
    const CTagsRegNodeTag* title = registry.FindTagNode("/Xmp/Dublin Core Schema/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetType(), TavTypeXmpArray);
    EXPECT_NE(std::string(title->GetDescription()).find("title of the document"), std::string::npos);
    EXPECT_EQ(registry.GetTagType(registry.GetTagId("/Xmp/Rights Management/Web Statement")), TavTypeXmpText);
}

struct NumberCase {
    int32_t index;
    const char* property;
    uint16_t number;
};

// Names match whole and by case, so Title and title[1] give 0 where title gives 13. Namespace
// indexes run from 1 to 16; 0, 17 and -1 lie outside and give 0 too. A result of 0 alone does not
// prove a name unknown, since numbers start at 0: Contributor has the id 0x04010000.
constexpr NumberCase kNumberCases[] = {
    {1, "title", 13},
    {3, "WebStatement", 4},
    {2, "Thumbnails", 10},
    {7, "audioChannelType", 5},
    {16, "Rating", 8},
    {1, "foo", 0},
    {1, "Title", 0},
    {7, "audioChannelType\t", 0},
    {1, "title[1]", 0},
    {0, "title", 0},
    {17, "title", 0},
    {-1, "title", 0},
};

TEST(XmpPropertyNumbers, KnownNamesHaveTheirRowNumberAndOthersZero)
{
    // The second pass repeats the same questions, so an answer must not depend on whether a name,
    // known or not, was asked for before.
    for (int pass = 0; pass < 2; ++pass) {
        for (const NumberCase& c : kNumberCases)
            EXPECT_EQ(GetXmpPropertyNumber(c.index, c.property), c.number) << c.index << " " << c.property;
    }
}

TEST(XmpPropertyNumbers, PrefixesMapToIndexesExactlyAndBack)
{
    constexpr std::pair<const char*, int32_t> kPrefixes[] = {
        {"dc", 1}, {"xmp", 2}, {"xmpRights", 3}, {"MicrosoftPhoto_1_", 16},
        {"DC", 0}, {"xmpR", 0}, {"MicrosoftPhoto", 0}, {"", 0},
    };
    for (const auto& [prefix, index] : kPrefixes)
        EXPECT_EQ(XmpNamespaceIndex(prefix), index) << prefix;
    for (int32_t index = 1; index <= 16; ++index)
        EXPECT_EQ(XmpNamespaceIndex(XmpNamespacePrefix(index)), index);
    EXPECT_EQ(XmpNamespacePrefix(0), nullptr);
    EXPECT_EQ(XmpNamespacePrefix(17), nullptr);
}

TEST(XmpPropertyNumbers, ConcurrentLookupsAgree)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // Each thread writes only its own element, so the counters need no lock or atomic.
    std::array<int, kThreads> mismatches{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int round = 0; round < kRounds; ++round) {
                // No two lookups share an unknown name, as round stays below kRounds: thread 1 in
                // round 5 asks for custom2005.
                std::string unknown = "custom" + std::to_string(t * kRounds + round);
                if (GetXmpPropertyNumber(1 + round % 16, unknown) != 0)
                    ++mismatches[t];
                for (const NumberCase& c : kNumberCases) {
                    if (GetXmpPropertyNumber(c.index, c.property) != c.number)
                        ++mismatches[t];
                }
            }
        });
    }
    // The counters may be read only after the joins, which also keep the array alive for as long
    // as a thread uses it.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

} // namespace
