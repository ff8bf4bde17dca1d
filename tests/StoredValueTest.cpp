// Values keep what the file stores: their type, their bytes, their thumbnail. Fixtures are the
// example photo (or a sample) changed with the exiv2 tool, loaded, edited, saved and read again
// through that tool.
#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include "core/TavVarPlain.h"
#include "exchange/ImportReport.h"
#include "image/TavImage.h"
#include "registry/TagsRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TAVLib;

namespace {

// Tests run against real files: Fixture or TinyTiff prepares one, Loaded opens it, Set edits a
// value by its registry path, and Saved writes the result beside the source. EngineLine or a
// search of the raw bytes then inspects that result without the library's own reader, so a mistake
// made alike in reading and writing still shows. The registry is filled in the constructor because
// Text and Set turn paths into tag ids through it.
class StoredValues : public ::testing::Test {
protected:
    StoredValues() { BuildTagRegistry(registry); }

    // A copy of the example photo changed by the exiv2 tool's modify commands.
    std::string Fixture(std::initializer_list<const char*> commands, const char* source = TAGROVE_EXAMPLE_PHOTO)
    {
        // copy_file fails when the target exists, so the counter keeps several fixtures of one
        // test apart.
        const std::string path = folder.Path() + "/fixture" + std::to_string(++fixtures) + ".jpg";
        std::filesystem::copy_file(source, path);
        // Without commands the tool is not run and the fixture stays byte for byte equal to its
        // source.
        if (commands.size() == 0)
            return path;
        std::string command = "exiv2";
        // Single quotes keep a command with spaces together as one -M argument, so a command must
        // not contain a single quote itself.
        for (const char* c : commands)
            command += std::string(" -M'") + c + "'";
        EXPECT_EQ(std::system((command + " '" + path + "'").c_str()), 0) << command;
        return path;
    }

    CTavImagePtr Loaded(const std::string& path) const
    {
        // ASSERT_TRUE needs a function that returns void, so a failed load is only recorded here
        // and the pointer still goes back to the caller.
        CTavImagePtr image = OpenImage(path);
        EXPECT_TRUE(image && Succeeded(image->Load())) << path;
        return image;
    }

    std::string Saved(CTavImage& image) const
    {
        // The name depends only on the image's path, so a second call for the same image writes
        // over the first result.
        const std::string path = image.GetPath() + ".saved.jpg";
        EXPECT_EQ(image.Save(path), S_OK);
        return path;
    }

    // The exiv2 tool's "key type count value" line for the key.
    static std::string EngineLine(const std::string& path, const std::string& key)
    {
        // The space after the key in the pattern stops it from matching a longer key that begins
        // the same way. The -a option makes grep treat the output as text even when a value holds
        // bytes such as Latin-1 letters. A key that is absent gives an empty string.
        std::string line = OutputOf("exiv2 -PEIkycv '" + path + "' 2>/dev/null | grep -a '^" + key + " '");
        while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        // Columns are padded; one space between fields reads better in expectations.
        std::string squeezed;
        // Runs of spaces inside the value shrink as well, so an expectation cannot tell one space
        // from several.
        for (char c : line) {
            if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
                squeezed += c;
        }
        return squeezed;
    }

    std::string Text(const CTavImage& image, const char* path) const
    {
        std::string text;
        const CTavVarPtr value = image.GetMetadata()->GetValue(registry.GetTagId(path));
        // The marker separates a missing value, or one that gives no text, from a value whose text
        // is empty.
        return value && value->GetText(text, 0) ? text : "<none>";
    }

    bool Set(CTavImage& image, const char* path, const char* text) const
    {
        return image.GetMetadata()->SetValueFromText(registry.GetTagId(path), text);
    }

    CTagsRegistryServer registry;
    ScratchFolder folder;
    int fixtures = 0;
};

} // namespace

TEST_F(StoredValues, ADatumOfAnotherTypeThanTheTablesLoadsSavesAndParsesAsStored)
{
    // None of these types is the one the tag tables name. The third number, 70000, is above 65535
    // and could not be kept if the value were narrowed to Short.
    const std::string path = Fixture({"set Exif.Photo.PixelXDimension Short 640", "set Exif.Image.BitsPerSample Long 8 8 70000",
                                      "set Exif.Photo.ISOSpeedRatings SShort -100"});
    const CTavImagePtr image = Loaded(path);
    const CTavMetadata& metadata = *image->GetMetadata();

    const struct {
        const char* path;
        int32_t type;
        const char* text;
    } loaded[] = {
        {"/Exif/Photo/PixelXDimension", TavTypeShort, "640"},
        {"/Exif/Image/BitsPerSample", TavTypeLong, "8 8 70000"},
        {"/Exif/Photo/ISOSpeedRatings", TavTypeSShort, "-100"},
    };
    for (const auto& c : loaded) {
        const CTavVarPtr value = metadata.GetValue(registry.GetTagId(c.path));
        ASSERT_TRUE(value) << c.path;
        EXPECT_EQ(value->GetType(), c.type) << c.path;
        EXPECT_EQ(Text(*image, c.path), c.text) << c.path;
        EXPECT_EQ(registry.GetTagDisplayText(registry.GetTagId(c.path), value.Get()), c.text) << c.path;
    }

    // The stored type sets the limit for edits: 70000 does not fit a Short, so the edit is refused
    // instead of widening the type, while 800 is accepted.
    EXPECT_FALSE(Set(*image, "/Exif/Photo/PixelXDimension", "70000"));
    ASSERT_TRUE(Set(*image, "/Exif/Photo/PixelXDimension", "800"));
    ASSERT_TRUE(Set(*image, "/Exif/Photo/ISOSpeedRatings", "-200"));
    ASSERT_TRUE(Set(*image, "/Exif/Image/Artist", "Jane"));
    const std::string saved = Saved(*image);

    EXPECT_EQ(EngineLine(saved, "Exif.Photo.PixelXDimension"), "Exif.Photo.PixelXDimension Short 1 800");
    EXPECT_EQ(EngineLine(saved, "Exif.Photo.ISOSpeedRatings"), "Exif.Photo.ISOSpeedRatings SShort 1 -200");
    // BitsPerSample was not edited, so this covers a value that merely passes through the save.
    EXPECT_EQ(EngineLine(saved, "Exif.Image.BitsPerSample"), "Exif.Image.BitsPerSample Long 3 8 8 70000");
}

// Phones store GPS coordinates as SRATIONAL.
TEST_F(StoredValues, ASignedDatumWhoseNumbersTheTableTypeHoldsReadsAsTheTablesKindAndKeepsItsType)
{
    const CTavImagePtr image = Loaded(Fixture({"set Exif.GPSInfo.GPSLatitude SRational 60/1 8/1 2407/50",
                                               "set Exif.GPSInfo.GPSLongitude SRational -24/1 0/1 0/1"}));
    // The same coordinate stored unsigned serves as the reference for the display text below.
    const CTavImagePtr unsignedImage = Loaded(Fixture({"set Exif.GPSInfo.GPSLatitude Rational 60/1 8/1 2407/50"}));
    const uint32_t latitude = registry.GetTagId("/Exif/Gps/Latitude");
    const CTavVarPtr value = image->GetMetadata()->GetValue(latitude);
    ASSERT_TRUE(value);

    // All three fractions are non-negative and fit the unsigned type, so the value is presented as
    // Rational although the file holds SRational. The longitude's -24/1 does not fit and stays
    // signed.
    EXPECT_EQ(value->GetType(), TavTypeRational);
    EXPECT_EQ(registry.GetTagDisplayText(latitude, value.Get()),
              registry.GetTagDisplayText(latitude, unsignedImage->GetMetadata()->GetValue(latitude).Get()));
    // A negative number only the stored type holds: read as stored.
    EXPECT_EQ(image->GetMetadata()->GetValue(registry.GetTagId("/Exif/Gps/Longitude"))->GetType(), TavTypeSRational);

    ASSERT_TRUE(Set(*image, "/Exif/Gps/Latitude", "61 9 0"));
    const std::string saved = Saved(*image);

    // The edit was made on a value that read as Rational, yet the file gets SRational back. The
    // untouched longitude keeps its exact fractions.
    EXPECT_EQ(EngineLine(saved, "Exif.GPSInfo.GPSLatitude"), "Exif.GPSInfo.GPSLatitude SRational 3 61/1 9/1 0/1000");
    EXPECT_EQ(EngineLine(saved, "Exif.GPSInfo.GPSLongitude"), "Exif.GPSInfo.GPSLongitude SRational 3 -24/1 0/1 0/1");
}

namespace {

struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    std::string bytes; // stored after the directory when longer than four bytes
    // Counts values of the type, not bytes. It is given separately from the bytes so that an entry
    // can state a count of its own, such as 0.
    uint32_t count;
};

// A one-pixel grey little-endian TIFF with the given entries besides the image's own, for what
// the exiv2 tool does not write: ASCII texts of count 0 or with a NUL inside.
std::string TinyTiff(std::vector<TiffEntry> entries)
{
    // Low byte first: 0x10E becomes 0E 01. Going through unsigned shifts makes the result
    // independent of the host's byte order.
    const auto u16 = [](uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; };
    const auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
    // A single Short fills the first two bytes of the four-byte value field; the other two are
    // padding.
    const auto shortEntry = [&](uint16_t tag, uint16_t v) { return TiffEntry{tag, 3, u16(v) + u16(0), 1}; };
    // The 0 given for tag 0x111 is a placeholder. The pixel's position is known only after the
    // loop below has collected the data of all entries.
    for (const TiffEntry& own : {shortEntry(0x100, 1), shortEntry(0x101, 1), shortEntry(0x102, 8), shortEntry(0x103, 1),
                                 shortEntry(0x106, 1), TiffEntry{0x111, 4, u32(0), 1}, shortEntry(0x115, 1),
                                 shortEntry(0x116, 1), TiffEntry{0x117, 4, u32(1), 1}})
        entries.push_back(own);
    // TIFF requires directory entries in ascending tag order, and the caller's entries fall
    // between and after the image's own.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
    // Header 8, entry count 2, 12 for each entry, and 4 for the offset of the next directory.
    // Three caller entries plus the nine added above give 8 + 2 + 144 + 4 = 158.
    const uint32_t dataStart = 8 + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    std::string directory = u16(static_cast<uint32_t>(entries.size())), data;
    for (const TiffEntry& entry : entries) {
        std::string field = entry.bytes;
        // A longer value moves to the data area and its field holds the file offset instead. With
        // 12 entries the first such value lies at 158; if it has 14 bytes, the next one starts at
        // 172.
        if (entry.bytes.size() > 4) {
            field = u32(dataStart + static_cast<uint32_t>(data.size()));
            data += entry.bytes;
        }
        // Pads short values to the fixed field width; an entry without bytes gets four zeros.
        field.resize(4, '\0');
        directory += u16(entry.tag) + u16(entry.type) + u32(entry.count) + field;
    }
    // The pixel follows the data; its offset goes into StripOffsets.
    const uint32_t pixel = dataStart + static_cast<uint32_t>(data.size());
    // Looks for the tag and type bytes together, 11 01 04 00. The value field starts 8 bytes into
    // the entry, after tag (2), type (2) and count (4).
    const size_t stripOffsets = directory.find(u16(0x111) + u16(4));
    directory.replace(stripOffsets + 8, 4, u32(pixel));
    // The zero byte is added separately because a literal converted to a string would end at it.
    // The 8 points to the directory right behind the header, the 0 says that no further directory
    // follows, and the last byte is the pixel.
    return "II*" + std::string(1, '\0') + u32(8) + directory + u32(0) + data + "\x80";
}

} // namespace

TEST_F(StoredValues, AsciiTextsOfCountZeroAreEmptyAndOneWithANulInsideShowsItsFirstPartAndKeepsItsBytes)
{
    // The length 13 takes in the literal's own terminating NUL: 5 + 1 + 6 + 1. With the NUL
    // appended below, the entry has 14 bytes, which matches its count.
    const std::string description("first\0second", 13);
    const std::string path = folder.Write("ascii.tif", TinyTiff({{0x10E, 2, description + '\0', 14},
                                                                  {0x13B, 2, "", 0},
                                                                  {0x8298, 2, "", 0}}));
    const CTavImagePtr image = Loaded(path);

    EXPECT_EQ(Text(*image, "/Exif/Image/Artist"), "");
    EXPECT_EQ(Text(*image, "/Exif/Image/Copyright"), "");
    EXPECT_EQ(Text(*image, "/Exif/Image/Description"), "first");
    const std::string shown = OutputOf(std::string(TAGROVE_CLI) + " show --tsv '" + path + "'");
    // A row with an empty last column shows that a text of count 0 is listed rather than left out.
    EXPECT_NE(shown.find("\tArtist\t\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\tfirst\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("second"), std::string::npos) << shown;

    // Editing a different tag forces a save in which the description must survive whole, including
    // the part after its inner NUL that is not shown.
    ASSERT_TRUE(Set(*image, "/Exif/Image/Make", "Maker"));
    EXPECT_NE(ReadWholeFile(Saved(*image)).find(description), std::string::npos);
}

// IPTC text with no declared character set predates UTF-8; text that is not UTF-8 is Latin-1.
TEST_F(StoredValues, IptcTextThatIsNotUtf8ReadsAsLatin1AndIsKeptAsStored)
{
    const CTavImagePtr image = Loaded(Fixture({"set Iptc.Application2.Byline String Jos\xE9 M\xFCller",
                                               "set Iptc.Application2.City String K\xC3\xB6ln"}));

    // E9 followed by a space is not valid UTF-8, so the bytes are taken as Latin-1 and E9 becomes
    // C3 A9. The city is already valid UTF-8 and must not be converted a second time.
    EXPECT_EQ(Text(*image, "/Iptc/Application/Byline"), "Jos\xC3\xA9 M\xC3\xBCller");
    EXPECT_EQ(Text(*image, "/Iptc/Application/City"), "K\xC3\xB6ln");

    ASSERT_TRUE(Set(*image, "/Exif/Image/Artist", "Jane"));
    const std::string saved = Saved(*image);
    // The count of 11 is the number of Latin-1 bytes; the same name in UTF-8 would take 13.
    EXPECT_EQ(EngineLine(saved, "Iptc.Application2.Byline"), "Iptc.Application2.Byline String 11 Jos\xE9 M\xFCller");
}

// The text forms round some fractions; an unedited import must not write the rounded ones.
TEST_F(StoredValues, AnUneditedExportImportsWithoutChangingAValue)
{
    // 105532/165 is 639.5878 with digits that repeat without end, so no decimal text can give the
    // fraction back exactly.
    const std::string path = Fixture({"set Exif.GPSInfo.GPSTimeStamp Rational 14/1 27/1 724/100",
                                      "set Exif.GPSInfo.GPSAltitude Rational 105532/165"});
    const CTavImagePtr image = Loaded(path);
    for (bool xml : {true, false}) {
        const std::string exported = path + (xml ? ".xml" : ".txt");
        ASSERT_EQ(xml ? image->ExportXml(exported) : image->ExportCsv(exported), S_OK);
        bool understood = false;
        TavImportReport report;
        ASSERT_EQ(xml ? image->ImportXml(exported, &understood, &report) : image->ImportCsv(exported, &understood, &report),
                  S_OK);
        EXPECT_TRUE(understood);
        EXPECT_EQ(report.applied, 0) << xml;
        // Zero applied values would also come from an import that recognised nothing, so enough
        // rows must have been compared and found equal.
        EXPECT_GT(report.unchanged, 10) << xml;
    }
    ASSERT_TRUE(Set(*image, "/Exif/Image/Artist", "Jane"));
    const std::string saved = Saved(*image);

    EXPECT_EQ(EngineLine(saved, "Exif.GPSInfo.GPSTimeStamp"), "Exif.GPSInfo.GPSTimeStamp Rational 3 14/1 27/1 724/100");
    EXPECT_EQ(EngineLine(saved, "Exif.GPSInfo.GPSAltitude"), "Exif.GPSInfo.GPSAltitude Rational 1 105532/165");
}

TEST_F(StoredValues, TheComputedApertureFollowsTheSavedFNumber)
{
    const CTavImagePtr image = Loaded(Fixture({"set Exif.Photo.FNumber Rational 28/10", "del Exif.Photo.ApertureValue"}));
    // The stored aperture was deleted, so this one is computed as 2 * log2(F). F2.8 gives 2.97,
    // shown as 3/1; F5.6 gives 4.97, saved below as 50/10.
    ASSERT_EQ(Text(*image, "/Exif/Photo/Aperture"), "3/1");
    ASSERT_TRUE(Set(*image, "/Exif/Photo/FNumber", "56/10"));

    const std::string saved = Saved(*image);

    EXPECT_EQ(EngineLine(saved, "Exif.Photo.FNumber"), "Exif.Photo.FNumber Rational 1 56/10");
    EXPECT_EQ(EngineLine(saved, "Exif.Photo.ApertureValue"), "Exif.Photo.ApertureValue Rational 1 50/10");
}

TEST_F(StoredValues, AnFNumberThatIsNotFiniteAndPositiveGivesNoComputedAperture)
{
    // 1/0 is infinite, and 0/1 has no finite logarithm.
    for (const char* fNumber : {"1/0", "0/1"}) {
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() stays valid while Fixture runs.
        const CTavImagePtr image = Loaded(Fixture({(std::string("set Exif.Photo.FNumber Rational ") + fNumber).c_str(),
                                                   "del Exif.Photo.ApertureValue"}));
        EXPECT_EQ(Text(*image, "/Exif/Photo/Aperture"), "<none>") << fNumber;
        EXPECT_EQ(EngineLine(Saved(*image), "Exif.Photo.ApertureValue"), "") << fNumber;
    }
}

TEST_F(StoredValues, AsciiValuesAreWrittenWithTheirTerminatingNul)
{
    const CTavImagePtr image = Loaded(Fixture({}));
    ASSERT_TRUE(Set(*image, "/Exif/Gps/LatitudeRef", "S"));
    ASSERT_TRUE(Set(*image, "/Exif/Image/Artist", "Jane"));

    const std::string saved = Saved(*image);

    // The Ascii count includes the NUL: 2 for one letter, 5 for four.
    EXPECT_EQ(EngineLine(saved, "Exif.GPSInfo.GPSLatitudeRef"), "Exif.GPSInfo.GPSLatitudeRef Ascii 2 S");
    EXPECT_EQ(EngineLine(saved, "Exif.Image.Artist"), "Exif.Image.Artist Ascii 5 Jane");
}

// Re-encoding it on every save degraded it a little each time.
TEST_F(StoredValues, SavingKeepsTheStoredThumbnailsBytes)
{
    const std::string path = Fixture({}, TAGROVE_SAMPLES "/cameras/Canon_40D.jpg");
    const CTavImagePtr image = Loaded(path);
    ASSERT_TRUE(image->GetThumbnail());
    std::vector<uint8_t> before;
    ASSERT_TRUE(image->GetThumbnail()->GetData(before));
    ASSERT_TRUE(Set(*image, "/Exif/Image/Artist", "Jane"));

    const std::string saved = Saved(*image);
    // Saved would reuse its file name, so the second save needs one of its own to be compared with
    // the first.
    const std::string again = image->GetPath() + ".again.jpg";
    ASSERT_EQ(image->Save(again), S_OK);

    const CTavImagePtr reread = Loaded(saved);
    std::vector<uint8_t> after;
    ASSERT_TRUE(reread->GetThumbnail() && reread->GetThumbnail()->GetData(after));
    EXPECT_EQ(after, before);
    // Two saves of one loaded image must match in full, which shows that saving does not change
    // what the next save writes.
    EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(saved));
}

TEST_F(StoredValues, APlainXmpTextUnderAnArrayRowShowsOnce)
{
    const CTavImagePtr image = Loaded(Fixture({"set Xmp.dc.format XmpText image/jpeg"}));

    // A value picked up both as plain text and as an array item would appear twice here.
    EXPECT_EQ(Text(*image, "/Xmp/Dublin Core Schema/Format"), "image/jpeg");
}

// The engine rewrites only the first Photoshop segment; readers that look further found the
// second one's IPTC after a clear.
TEST_F(StoredValues, ClearingLeavesNoIptcInASecondPhotoshopSegment)
{
    const CTavImagePtr image = Loaded(Fixture({}, TAGROVE_SAMPLES "/xmp-iptc/iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg"));
    // The sample must hold the second segment's text to begin with, or its absence after the save
    // would prove nothing.
    ASSERT_NE(ReadWholeFile(image->GetPath()).find("credit number two"), std::string::npos);
    image->ClearMetadata();
    image->SetMetadata({});

    const std::string bytes = ReadWholeFile(Saved(*image));

    // 8BIM followed by 04 04 introduces the Photoshop image resource that carries IPTC.
    EXPECT_EQ(bytes.find("8BIM\x04\x04"), std::string::npos);
    EXPECT_EQ(bytes.find("credit number"), std::string::npos);
    EXPECT_NE(bytes.find("8BIM"), std::string::npos) << "other image resources stay";
}
