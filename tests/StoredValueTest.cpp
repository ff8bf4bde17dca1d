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

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace TAVLib;

namespace {

class StoredValues : public ::testing::Test {
protected:
    StoredValues() { BuildTagRegistry(registry); }

    // A copy of the example photo changed by the exiv2 tool's modify commands.
    std::string Fixture(std::initializer_list<const char*> commands, const char* source = TAGROVE_EXAMPLE_PHOTO)
    {
        const std::string path = folder.Path() + "/fixture" + std::to_string(++fixtures) + ".jpg";
        std::filesystem::copy_file(source, path);
        if (commands.size() == 0)
            return path;
        std::string command = "exiv2";
        for (const char* c : commands)
            command += std::string(" -M'") + c + "'";
        EXPECT_EQ(std::system((command + " '" + path + "'").c_str()), 0) << command;
        return path;
    }

    CTavImagePtr Loaded(const std::string& path) const
    {
        CTavImagePtr image = OpenImage(path);
        EXPECT_TRUE(image && Succeeded(image->Load())) << path;
        return image;
    }

    std::string Saved(CTavImage& image) const
    {
        const std::string path = image.GetPath() + ".saved.jpg";
        EXPECT_EQ(image.Save(path), S_OK);
        return path;
    }

    // The exiv2 tool's "key type count value" line for the key.
    static std::string EngineLine(const std::string& path, const std::string& key)
    {
        std::string line = OutputOf("exiv2 -PEIkycv '" + path + "' 2>/dev/null | grep '^" + key + " '");
        while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        // Columns are padded; one space between fields reads better in expectations.
        std::string squeezed;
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

    EXPECT_FALSE(Set(*image, "/Exif/Photo/PixelXDimension", "70000"));
    ASSERT_TRUE(Set(*image, "/Exif/Photo/PixelXDimension", "800"));
    ASSERT_TRUE(Set(*image, "/Exif/Photo/ISOSpeedRatings", "-200"));
    ASSERT_TRUE(Set(*image, "/Exif/Image/Artist", "Jane"));
    const std::string saved = Saved(*image);

    EXPECT_EQ(EngineLine(saved, "Exif.Photo.PixelXDimension"), "Exif.Photo.PixelXDimension Short 1 800");
    EXPECT_EQ(EngineLine(saved, "Exif.Photo.ISOSpeedRatings"), "Exif.Photo.ISOSpeedRatings SShort 1 -200");
    EXPECT_EQ(EngineLine(saved, "Exif.Image.BitsPerSample"), "Exif.Image.BitsPerSample Long 3 8 8 70000");
}

// The text forms round some fractions; an unedited import must not write the rounded ones.
TEST_F(StoredValues, AnUneditedExportImportsWithoutChangingAValue)
{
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
    ASSERT_EQ(Text(*image, "/Exif/Photo/Aperture"), "3/1");
    ASSERT_TRUE(Set(*image, "/Exif/Photo/FNumber", "56/10"));

    const std::string saved = Saved(*image);

    EXPECT_EQ(EngineLine(saved, "Exif.Photo.FNumber"), "Exif.Photo.FNumber Rational 1 56/10");
    EXPECT_EQ(EngineLine(saved, "Exif.Photo.ApertureValue"), "Exif.Photo.ApertureValue Rational 1 50/10");
}

TEST_F(StoredValues, AnFNumberThatIsNotFiniteAndPositiveGivesNoComputedAperture)
{
    for (const char* fNumber : {"1/0", "0/1"}) {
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
    const std::string again = image->GetPath() + ".again.jpg";
    ASSERT_EQ(image->Save(again), S_OK);

    const CTavImagePtr reread = Loaded(saved);
    std::vector<uint8_t> after;
    ASSERT_TRUE(reread->GetThumbnail() && reread->GetThumbnail()->GetData(after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(saved));
}

TEST_F(StoredValues, APlainXmpTextUnderAnArrayRowShowsOnce)
{
    const CTavImagePtr image = Loaded(Fixture({"set Xmp.dc.format XmpText image/jpeg"}));

    EXPECT_EQ(Text(*image, "/Xmp/Dublin Core Schema/Format"), "image/jpeg");
}

// The engine rewrites only the first Photoshop segment; readers that look further found the
// second one's IPTC after a clear.
TEST_F(StoredValues, ClearingLeavesNoIptcInASecondPhotoshopSegment)
{
    const CTavImagePtr image = Loaded(Fixture({}, TAGROVE_SAMPLES "/xmp-iptc/iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg"));
    ASSERT_NE(ReadWholeFile(image->GetPath()).find("credit number two"), std::string::npos);
    image->ClearMetadata();
    image->SetMetadata({});

    const std::string bytes = ReadWholeFile(Saved(*image));

    EXPECT_EQ(bytes.find("8BIM\x04\x04"), std::string::npos);
    EXPECT_EQ(bytes.find("credit number"), std::string::npos);
    EXPECT_NE(bytes.find("8BIM"), std::string::npos) << "other image resources stay";
}
