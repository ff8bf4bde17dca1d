/*
 * Checks the built-in tables of maker-note tags, both as raw rows and as nodes of a registry. The
 * table tests walk the rows directly and pin group numbers, row counts and empty columns. The
 * fixture tests load the same tables under an EXIF node and look tags up by path, id and value,
 * with the texts of enumerations and descriptions expected from the metadata engine. One test
 * builds the complete registry instead, to see where these groups stand among the other EXIF
 * groups. The lists of expected sizes and texts are kept by hand and must change together with the
 * tables.
 */
#include "core/TavVarPlain.h"
#include "registry/BuiltinTables.h"
#include "registry/ExivTagInfo.h"
#include "registry/TagTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace TAVLib;

namespace {

// The minimum is a lower bound, so an engine that names more codes still passes. The number of
// entries is exact, however: another test compares it with the count of enumerated rows, so a new
// enumeration in the tables needs an entry here.
struct EnumSize {
    const char* path; // below /Exif
    size_t minimum;
};

// Every enumerated maker-note row with the number of pairs it must at least hold.
constexpr EnumSize kEnumSizes[] = {
    {"CanonMN/ModelID", 101},
    {"CanonCS/Macro", 2}, {"CanonCS/Quality", 5}, {"CanonCS/FlashMode", 8}, {"CanonCS/DriveMode", 6},
    {"CanonCS/FocusMode", 8}, {"CanonCS/ImageSize", 6}, {"CanonCS/EasyMode", 29}, {"CanonCS/DigitalZoom", 4},
    {"CanonCS/Contrast", 3}, {"CanonCS/Saturation", 3}, {"CanonCS/Sharpness", 3}, {"CanonCS/ISOSpeed", 15},
    {"CanonCS/MeteringMode", 6}, {"CanonCS/FocusType", 11}, {"CanonCS/AFPoint", 7}, {"CanonCS/ExposureProgram", 7},
    // 195 listed, but the engine names 182 distinct lens codes; the rest need the focal length to tell apart.
    {"CanonCS/LensType", 182},
    {"CanonCS/FlashActivity", 2}, {"CanonCS/FlashDetails", 9},
    {"CanonCS/FocusContinuous", 2}, {"CanonCS/AESetting", 5}, {"CanonCS/ImageStabilization", 3},
    {"CanonCS/PhotoEffect", 8},
    {"CanonSI/WhiteBalance", 17}, {"CanonSI/AFPointUsed", 3}, {"CanonSI/FlashBias", 17},
    {"CanonPI/AFPointsUsed", 7}, {"CanonPI/AFPointsUsed20D", 9},
    {"CanonPaI/PanoramaDirection", 5},
    {"FujifilmMN/Sharpness", 5}, {"FujifilmMN/WhiteBalance", 8}, {"FujifilmMN/Color", 4}, {"FujifilmMN/Tone", 3},
    {"FujifilmMN/FlashMode", 4}, {"FujifilmMN/Macro", 2}, {"FujifilmMN/FocusMode", 2}, {"FujifilmMN/SlowSync", 2},
    {"FujifilmMN/PictureMode", 21}, {"FujifilmMN/Continuous", 3}, {"FujifilmMN/FinePixColor", 3},
    {"FujifilmMN/BlurWarning", 2}, {"FujifilmMN/FocusWarning", 2}, {"FujifilmMN/ExposureWarning", 2},
    {"FujifilmMN/DynamicRange", 2}, {"FujifilmMN/FilmMode", 5}, {"FujifilmMN/DynamicRangeSetting", 6},
    {"MinoltaMN/ColorMode", 14}, {"MinoltaMN/Quality", 6}, {"MinoltaMN/ImageStabilization", 2},
    {"MinoltaMN/ZoneMatching", 3}, {"MinoltaMN/LensID", 124},
    {"Minolta5DCS/ExposureMode", 6}, {"Minolta5DCS/ImageSize", 3}, {"Minolta5DCS/Quality", 5},
    {"Minolta5DCS/WhiteBalance", 9}, {"Minolta5DCS/FocusPosition", 10}, {"Minolta5DCS/FocusArea", 3},
    {"Minolta5DCS/Flash", 2}, {"Minolta5DCS/MeteringMode", 3}, {"Minolta5DCS/ISOSpeed", 9},
    {"Minolta5DCS/FocusMode", 2}, {"Minolta5DCS/Rotation", 3}, {"Minolta5DCS/AFMode", 4},
    {"Minolta5DCS/NoiseReduction", 2}, {"Minolta5DCS/ImageStabilization", 2},
    {"Minolta7DCS/ExposureMode", 7}, {"Minolta7DCS/ImageSize", 3}, {"Minolta7DCS/Quality", 5},
    {"Minolta7DCS/WhiteBalance", 8}, {"Minolta7DCS/FocusMode", 4}, {"Minolta7DCS/AFPoints", 9},
    {"Minolta7DCS/Flash", 2}, {"Minolta7DCS/ISOSpeed", 7}, {"Minolta7DCS/ColorSpace", 3}, {"Minolta7DCS/Rotation", 3},
    {"Minolta7DCS/NoiseReduction", 2}, {"Minolta7DCS/ImageStabilization", 2}, {"Minolta7DCS/ZoneMatchingOn", 2},
    {"MinoltaNewCS/ExposureMode", 4}, {"MinoltaNewCS/FlashMode", 4}, {"MinoltaNewCS/WhiteBalance", 9},
    {"MinoltaNewCS/ImageSize", 7}, {"MinoltaNewCS/Quality", 6}, {"MinoltaNewCS/DriveMode", 7},
    {"MinoltaNewCS/MeteringMode", 3}, {"MinoltaNewCS/MacroMode", 2}, {"MinoltaNewCS/DigitalZoom", 3},
    {"MinoltaNewCS/BracketStep", 3}, {"MinoltaNewCS/Flash", 2}, {"MinoltaNewCS/FileNumberMemory", 2},
    {"MinoltaNewCS/Sharpness", 3}, {"MinoltaNewCS/SubjectProgram", 6}, {"MinoltaNewCS/ISOSpeed", 6},
    {"MinoltaNewCS/MinoltaModel", 8}, {"MinoltaNewCS/IntervalMode", 2}, {"MinoltaNewCS/FolderName", 2},
    {"MinoltaNewCS/ColorMode", 5}, {"MinoltaNewCS/InternalFlash", 2},
    // 5 listed, but the engine names only 3 zones.
    {"MinoltaNewCS/WideFocusZone", 3},
    {"MinoltaNewCS/FocusMode", 2}, {"MinoltaNewCS/FocusArea", 2}, {"MinoltaNewCS/DECPosition", 4},
    {"MinoltaNewCS/ColorProfile", 2}, {"MinoltaNewCS/DataImprint", 5}, {"MinoltaNewCS/FlashMetering", 3},
    {"Nikon2MN/Quality", 6}, {"Nikon2MN/ColorMode", 2}, {"Nikon2MN/ImageAdjustment", 5}, {"Nikon2MN/ISOSpeed", 4},
    {"Nikon2MN/WhiteBalance", 7},
    {"Nikon3MN/FlashComp", 17}, {"Nikon3MN/FlashBracketComp", 17}, {"Nikon3MN/ColorSpace", 2},
    {"Nikon3MN/ImageAuthentication", 2}, {"Nikon3MN/ActiveDLighting", 4}, {"Nikon3MN/VignetteControl", 4},
    {"Nikon3MN/FlashMode", 5}, {"Nikon3MN/ShootingMode", 7}, {"Nikon3MN/AutoBracketRelease ", 3},
    {"Nikon3MN/NEFCompression ", 4}, {"Nikon3MN/RetouchHistory", 12}, {"Nikon3MN/HighISONoiseReduction ", 5},
    {"OlympusMN/Quality", 4}, {"OlympusMN/Macro", 3}, {"OlympusMN/BWMode", 2}, {"OlympusMN/OneTouchWB", 3},
    {"OlympusMN/FlashMode", 2}, {"OlympusMN/FlashDevice", 4}, {"OlympusMN/FocusMode", 2},
    {"OlympusMN/SharpnessFactor", 3}, {"OlympusMN/ExternalFlashBounce", 2}, {"OlympusMN/Contrast", 3},
    {"OlympusMN/Thumbnail", 2}, {"OlympusMN/CCDScanMode", 2}, {"OlympusMN/NoiseReduction", 2},
    {"OlympusCsMN/PreviewImageValid", 2}, {"OlympusCsMN/ExposureMode", 5}, {"OlympusCsMN/AELock", 2},
    {"OlympusCsMN/MeteringMode", 6}, {"OlympusCsMN/MacroMode", 3}, {"OlympusCsMN/FocusMode", 5},
    {"OlympusCsMN/FocusProcess", 2}, {"OlympusCsMN/AFSearch", 2}, {"OlympusCsMN/FlashMode", 7},
    {"OlympusCsMN/WhiteBalance", 17}, {"OlympusCsMN/ModifiedSaturation", 5}, {"OlympusCsMN/ColorSpace", 3},
    {"OlympusCsMN/SceneMode", 45}, {"OlympusCsMN/NoiseReduction", 3}, {"OlympusCsMN/DistortionCorrection", 2},
    {"OlympusCsMN/ShadingCompensation", 2}, {"OlympusCsMN/PictureMode", 6}, {"OlympusCsMN/PictureModeBWFilter", 6},
    {"OlympusCsMN/PictureModeTone", 6}, {"OlympusCsMN/Quality", 4}, {"OlympusCsMN/ExtendedWBDetect", 2},
    {"OlympusEqMN/FlashType", 3}, {"OlympusEqMN/FlashModel", 8},
    {"OlympusRdMN/ColorSpace", 3}, {"OlympusRdMN/Engine", 4}, {"OlympusRdMN/NoiseReduction", 3},
    {"OlympusRdMN/EditStatus", 4}, {"OlympusRdMN/Settings", 8},
    {"OlimpusRd2MN/WhiteBalance", 2}, {"OlimpusRd2MN/ColorSpace", 3}, {"OlimpusRd2MN/NoiseReduction", 3},
    {"OlimpusRd2MN/Engine", 2}, {"OlimpusRd2MN/PictureMode", 5}, {"OlimpusRd2MN/PM_BWFilter", 5},
    {"OlimpusRd2MN/PMPictureTone", 5}, {"OlimpusRd2MN/AutoGradation", 2},
    {"OlympusIpMN/NoiseReduction", 3}, {"OlympusIpMN/DistortionCorrection", 2},
    {"OlympusIpMN/ShadingCompensation", 2}, {"OlympusIpMN/FaceDetect", 2},
    {"OlympusFiMN/AutoFocus", 2}, {"OlympusFiMN/ExternalFlash", 2}, {"OlympusFiMN/ExternalFlashBounce", 2},
    {"OlympusFiMN/InternalFlash", 2},
    {"OlympusRiMN/LightSource", 12},
    {"PanasonicMN/Quality", 5}, {"PanasonicMN/WhiteBalance", 8}, {"PanasonicMN/FocusMode", 4},
    {"PanasonicMN/ImageStabilization", 3}, {"PanasonicMN/Macro", 3}, {"PanasonicMN/ShootingMode", 35},
    {"PanasonicMN/Audio", 2}, {"PanasonicMN/ColorEffect", 5}, {"PanasonicMN/BurstMode", 3},
    {"PanasonicMN/Contrast", 8}, {"PanasonicMN/NoiseReduction", 5}, {"PanasonicMN/SelfTimer", 3},
    {"PanasonicMN/Rotation", 3}, {"PanasonicMN/ColorMode", 3}, {"PanasonicMN/OpticalZoomMode", 2},
    {"PanasonicMN/ConversionLens", 4}, {"PanasonicMN/WorldTimeLocation", 2}, {"PanasonicMN/FilmMode", 7},
    {"PanasonicMN/SceneMode", 35},
    {"PentaxMN/Mode", 3}, {"PentaxMN/ModelID", 68}, {"PentaxMN/Quality", 6}, {"PentaxMN/Size", 16},
    {"PentaxMN/Flash", 12}, {"PentaxMN/Focus", 7}, {"PentaxMN/AFPoint", 13}, {"PentaxMN/ISO", 25},
    {"PentaxMN/MeteringMode", 3}, {"PentaxMN/WhiteBallance", 13}, {"PentaxMN/WhiteBallanceMode", 9},
    {"PentaxMN/Saturation", 7}, {"PentaxMN/Contrast", 7}, {"PentaxMN/Sharpness", 7}, {"PentaxMN/Location", 2},
    {"PentaxMN/Hometown", 71}, {"PentaxMN/Destination", 71}, {"PentaxMN/HometownDST", 2},
    {"PentaxMN/DestinationDST", 2}, {"PentaxMN/PictureMode", 50}, {"PentaxMN/DriveMode", 9},
    {"PentaxMN/ImageProcessing", 4}, {"PentaxMN/ColorSpace", 2}, {"PentaxMN/LensType", 129},
    {"PentaxMN/DigitalFilter", 2}, {"PentaxMN/AELock", 2}, {"PentaxMN/NoiseReduction", 2}, {"PentaxMN/ImageTone", 6},
    {"PentaxMN/DynamicRangeExpansion", 2}, {"PentaxMN/HighISONoiseReduction", 4},
};

// Unlike EnumSize, this holds the full path from the root.
struct EnumCase {
    const char* path;
    int32_t code;
    const char* text;
};

// Codes need not be consecutive or start at 1: the Olympus qualities go from 3 to 6, and the
// Pentax ones start at 0.
constexpr EnumCase kListedPairs[] = {
    {"/Exif/CanonCS/Macro", 1, "On"},
    {"/Exif/CanonCS/Macro", 2, "Off"},
    {"/Exif/CanonCS/Quality", 1, "Economy"},
    {"/Exif/CanonCS/Quality", 2, "Normal"},
    {"/Exif/CanonCS/Quality", 3, "Fine"},
    {"/Exif/CanonCS/Quality", 4, "RAW"},
    {"/Exif/CanonCS/Quality", 5, "Superfine"},
    {"/Exif/OlympusMN/Quality", 1, "Standard Quality (SQ)"},
    {"/Exif/OlympusMN/Quality", 2, "High Quality (HQ)"},
    {"/Exif/OlympusMN/Quality", 3, "Super High Quality (SHQ)"},
    {"/Exif/OlympusMN/Quality", 6, "Raw"},
    {"/Exif/PentaxMN/Quality", 0, "Good"},
    {"/Exif/PentaxMN/Quality", 1, "Better"},
    {"/Exif/PentaxMN/Quality", 2, "Best"},
    {"/Exif/PentaxMN/Quality", 3, "TIFF"},
    {"/Exif/PentaxMN/Quality", 4, "RAW"},
    {"/Exif/PentaxMN/Quality", 5, "Premium"},
    {"/Exif/Nikon3MN/ColorSpace", 1, "sRGB"},
    {"/Exif/Nikon3MN/ColorSpace", 2, "Adobe RGB"},
};

// The maker-note groups alone, under the EXIF family node where AddExifTags puts them.
class MakerNoteTables : public ::testing::Test {
protected:
    // The groups are added while the Exif container is pushed, which makes them its children and
    // gives them paths such as /Exif/CanonCS. The pop must follow, so that the container does not
    // stay open for later additions.
    MakerNoteTables()
    {
        m_registry.PushContainer(m_registry.AddContainer(TagFamilyExif, "Exif", nullptr));
        AddGroupTables(m_registry, MakerNoteGroupTables());
        m_registry.PopContainer();
    }

    // Gives null for a node that is no enumeration, so callers check the result before they use
    // it.
    const CTagsRegNodeEnum* EnumNode(const std::string& path) const
    {
        return TavCast<CTagsRegNodeEnum>(m_registry.FindNode(path));
    }

    CTagsRegistryServer m_registry;
};

// Counts over the raw tables, not the registry, so rows that share a name or a number within a
// group each count.
size_t CountRows(bool enumeratedOnly)
{
    size_t rows = 0;
    for (const TavGroupTable& group : MakerNoteGroupTables()) {
        for (const TavTagRow& row : group.rows)
            rows += !enumeratedOnly || !row.enumeration.empty();
    }
    return rows;
}

} // namespace

TEST(MakerNoteGroupTables, HoldThirtyNineGroupsNumberedTwelveToFifty)
{
    // Comparing whole lists pins the order too, and a missing or repeated group fails as well: 12
    // to 50 makes 50 - 12 + 1 = 39 numbers.
    std::vector<int32_t> numbers;
    for (const TavGroupTable& group : MakerNoteGroupTables())
        numbers.push_back(group.number);
    std::vector<int32_t> expected;
    for (int32_t number = 12; number <= 50; ++number)
        expected.push_back(number);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(CountRows(false), 839u);
    // Ties the hand-kept list to the tables: an enumerated row without a size entry, or an entry
    // too many, fails here.
    EXPECT_EQ(CountRows(true), std::size(kEnumSizes));
}

// A row that sets one of these columns needs this test changed. The null descriptions do not leave
// the tags without text, as the registry takes it from the engine, which a test below checks.
TEST(MakerNoteGroupTables, RowsCarryNoFlagsCountsFormattersOrDescriptions)
{
    for (const TavGroupTable& group : MakerNoteGroupTables()) {
        for (const TavTagRow& row : group.rows) {
            // Names the group and row in a failure, which the bare column values could not.
            SCOPED_TRACE(std::string(group.name) + "/" + row.name);
            EXPECT_EQ(row.flags, 0);
            EXPECT_EQ(row.minCount, 0);
            EXPECT_EQ(row.maxCount, 0);
            EXPECT_EQ(row.formatters, nullptr);
            EXPECT_EQ(row.description, nullptr);
        }
    }
}

// Group names are parts of paths and match letter by letter, so a change of spelling breaks stored
// paths.
TEST_F(MakerNoteTables, KeepTheGroupsOddNames)
{
    for (const char* path : {"/Exif/OlimpusRd2MN", "/Exif/Nikon Preview", "/Exif/CanonPaI", "/Exif/OlympusFe9MN"})
        EXPECT_NE(m_registry.FindNode(path), nullptr) << path;
    // The other spelling must not work as an alias.
    EXPECT_EQ(m_registry.FindNode("/Exif/OlympusRd2MN"), nullptr);
    // A group without rows still becomes a container, so its path resolves and its number keeps
    // its place in the sequence.
    const auto* empty = TavCast<CTagsRegNodeContainer>(m_registry.FindNode("/Exif/MinoltaOldCS"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetChildren().empty());
}

TEST_F(MakerNoteTables, EveryEnumeratedRowHoldsAtLeastItsListedPairs)
{
    for (const EnumSize& size : kEnumSizes) {
        // The list leaves out the family, so it is put in front here: CanonCS/Macro becomes
        // /Exif/CanonCS/Macro.
        const CTagsRegNodeEnum* node = EnumNode(std::string("/Exif/") + size.path);
        ASSERT_NE(node, nullptr) << size.path;
        EXPECT_GE(node->GetEnumPairs().size(), size.minimum) << size.path;
    }
}

TEST_F(MakerNoteTables, ListedPairsDisplayTheirTexts)
{
    for (const EnumCase& pair : kListedPairs) {
        SCOPED_TRACE(std::string(pair.path) + " " + std::to_string(pair.code));
        const CTagsRegNodeEnum* node = EnumNode(pair.path);
        ASSERT_NE(node, nullptr);
        // The text is asked for twice: from the node by its code, then through the registry with a
        // value as a file would hold it. The second way also covers finding the node by id and
        // taking the code out of the value.
        EXPECT_STREQ(node->GetEnumText(pair.code), pair.text);
        // One 16-bit element, so the codes in the list must fit into 16 bits without a sign.
        CTavVarShort value(1, static_cast<uint16_t>(pair.code));
        EXPECT_EQ(m_registry.GetTagDisplayText(CTagsRegistryServer::GetNodeTagId(node), &value), pair.text);
    }
}

// The space is part of the name, so a path has to carry it; trimming paths before a lookup would
// lose these three tags.
TEST_F(MakerNoteTables, TrailingSpaceBelongsToThreeNikonNames)
{
    for (const char* name : {"AutoBracketRelease", "NEFCompression", "HighISONoiseReduction"}) {
        const std::string path = std::string("/Exif/Nikon3MN/") + name;
        EXPECT_NE(EnumNode(path + " "), nullptr) << name;
        EXPECT_EQ(m_registry.FindNode(path), nullptr) << name;
    }
    // The id unpacks to family 2, group 0x1a = 26 and tag 0x00b1.
    EXPECT_EQ(m_registry.GetTagId("/Exif/Nikon3MN/HighISONoiseReduction "), 0x021a00b1u);
}

// Two rows of one group share the number 2. Both stay as children in table order, but a lookup by
// number can return only one, and the later row wins. Swapping the two rows would therefore change
// which tag the number means.
TEST_F(MakerNoteTables, RepeatedNumberFindsTheLaterRow)
{
    const auto* nikon2 = TavCast<CTagsRegNodeContainer>(m_registry.FindNode("/Exif/Nikon2MN"));
    ASSERT_NE(nikon2, nullptr);
    // Needed before the two children are taken by index.
    ASSERT_GE(nikon2->GetChildren().size(), 2u);
    const CTagsRegNode* first = nikon2->GetChildren()[0].Get();
    const CTagsRegNode* second = nikon2->GetChildren()[1].Get();
    EXPECT_EQ(first->GetNumber(), 2);
    EXPECT_EQ(second->GetNumber(), 2);
    // The id and the hexadecimal path are two ways to ask by number and must agree. The nodes are
    // compared by address, as their numbers are equal.
    EXPECT_EQ(m_registry.FindNodeById(MakeTagId(TagFamilyExif, 25, 0x0002)), second);
    EXPECT_EQ(m_registry.FindNode("/Exif/Nikon2MN/0x0002"), second);
}

// The reverse of the case above: one name at the numbers 0x0037 and 0x0054. The path leads to the
// later row, while the earlier one stays within reach by its id, so going from id to name and back
// does not end at the same tag.
TEST_F(MakerNoteTables, RepeatedNameFindsTheLaterRowAndBothNumbersResolve)
{
    const CTagsRegNode* byName = m_registry.FindNode("/Exif/Minolta5DCS/FreeMemoryCardImages");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetNumber(), 0x0054);
    const CTagsRegNode* earlier = m_registry.FindNodeById(MakeTagId(TagFamilyExif, 20, 0x0037));
    ASSERT_NE(earlier, nullptr);
    EXPECT_STREQ(earlier->GetName(), "FreeMemoryCardImages");
}

// Enumeration codes are signed 32-bit numbers, while the file's value is unsigned. 0x80000001
// becomes -2147483647 as a code, and the registry has to make the same conversion from the value
// or it would find no text.
TEST_F(MakerNoteTables, CodesWithTheTopBitSetAreNegative)
{
    const CTagsRegNodeEnum* models = EnumNode("/Exif/CanonMN/ModelID");
    ASSERT_NE(models, nullptr);
    // The text is taken from the node and not written out, so the test does not depend on how the
    // engine words it.
    const char* eos = models->GetEnumText(static_cast<int32_t>(0x80000001u));
    ASSERT_NE(eos, nullptr);
    CTavVarLong value(1, 0x80000001u);
    EXPECT_EQ(m_registry.GetTagDisplayText(MakeTagId(TagFamilyExif, 12, 0x0010), &value), eos);
}

TEST_F(MakerNoteTables, DescriptionsComeFromTheEngine)
{
    // The numbers are group and tag within the EXIF family: group 26 with 0x001e packs to
    // 0x021a001e.
    const uint32_t ids[] = {MakeTagId(TagFamilyExif, 13, 0x0001), MakeTagId(TagFamilyExif, 26, 0x001e),
                            MakeTagId(TagFamilyExif, 28, 0x0201), MakeTagId(TagFamilyExif, 48, 0x0008),
                            MakeTagId(TagFamilyExif, 47, 0x0002)};
    for (uint32_t id : ids) {
        const std::string description = m_registry.GetTagDescription(id);
        // Two empty texts would also be equal, so the comparison alone would not show that there
        // is a description.
        EXPECT_FALSE(description.empty()) << std::hex << id;
        EXPECT_EQ(description, ExivExifDescription(GetGroupNumber(id), GetTagNumber(id)));
    }
}

// The maker-note groups come after Thumbnail.
TEST(MakerNoteRegistry, GroupsSitBetweenThumbnailAndMakerNote)
{
    // The fixture holds maker-note groups alone, so their place among the others can be seen only
    // in a complete registry.
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    const auto* exif = TavCast<CTagsRegNodeContainer>(registry.FindNode("/Exif"));
    ASSERT_TRUE(exif && registry.FindNode("/Exif/Thumbnail"));
    std::vector<int32_t> numbers;
    for (const CTagsRegNodePtr& group : exif->GetChildren())
        numbers.push_back(group->GetNumber());
    // Group number 5 is Thumbnail. The children are searched in the order they were added, which
    // need not follow their numbers.
    const auto thumbnail = std::find(numbers.begin(), numbers.end(), 5);
    ASSERT_NE(thumbnail, numbers.end());
    std::vector<int32_t> expected;
    for (int32_t number = 12; number <= 50; ++number)
        expected.push_back(number);
    // Group 11 comes after 50, so a sort by number would break the expected order. With it the
    // list has 39 + 1 = 40 entries.
    expected.push_back(11);
    EXPECT_EQ(std::vector<int32_t>(thumbnail + 1, thumbnail + 1 + std::ssize(expected)), expected);
    // Shows that the groups work in the full registry too: code 1 of tag 0x0001 in group 13 is the
    // Canon macro setting listed above.
    CTavVarShort macro(1, uint16_t(1));
    EXPECT_EQ(registry.GetTagDisplayText(MakeTagId(TagFamilyExif, 13, 0x0001), &macro), "On");
}

// An enumeration compared the first element alone, so these always showed "<undefined>".
TEST_F(MakerNoteTables, CodesOverSeveralElementsCombineThemMostSignificantFirst)
{
    // The place of an element counts: as bytes with the first on top, {1, 0, 0, 0} reads
    // 0x01000000, while {0, 1, 0} reads 0x000100. A lookup by the first element alone would ask
    // for code 1 and code 0.
    const uint8_t continuous[] = {1, 0, 0, 0}, kLens[] = {1, 0, 9, 9}, hiSpeed[] = {0, 1, 0};
    CTavVarUndefined driveMode, pictureMode;
    driveMode.SetBytes(continuous, 4);
    pictureMode.SetBytes(hiSpeed, 3);
    // The values differ in type as well as length, as two are undefined bytes and the lens is of
    // the byte type; combining must work for both.
    const struct {
        const char* path;
        CTavVarPtr value;
        const char* text;
    } cases[] = {
        {"/Exif/PentaxMN/DriveMode", driveMode.Clone(), "Continuous"},
        {"/Exif/PentaxMN/PictureMode", pictureMode.Clone(), "Hi-speed Program"},
        {"/Exif/PentaxMN/LensType", MakeTav<CTavVarByte>(kLens, 4), "K or M Lens"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_registry.GetTagDisplayText(m_registry.GetTagId(c.path), c.value.Get()), c.text) << c.path;
}

// Cameras and the engine number these 0x8000 and up.
TEST_F(MakerNoteTables, PanasonicRowsCarryTheNumbersFilesUse)
{
    // The number fills the low 16 bits of the id, so its top bit does not reach the group:
    // SceneMode in group 46 = 0x2e is 0x022e8001.
    const struct {
        const char* name;
        uint16_t number;
    } cases[] = {{"MakerNoteVersion", 0x8000}, {"SceneMode", 0x8001}, {"WBRedLevel", 0x8004},
                 {"WBGreenLevel", 0x8005},     {"WBBlueLevel", 0x8006}, {"BabyAge2", 0x8010}};
    for (const auto& c : cases)
        EXPECT_EQ(m_registry.GetTagId(std::string("/Exif/PanasonicMN/") + c.name), MakeTagId(TagFamilyExif, 46, c.number))
            << c.name;
}
