// XMP properties set, changed and removed through the container reach the file in the form their
// schema gives, and nothing else in the file changes.
#include "EngineFixture.h"

using namespace TAVLib;

namespace {

using XmpWrite = EngineFixture;

// Container paths, as Set and Text take them. EngineValues keys the same properties by the
// engine's names, so Title is looked up there as Xmp.dc.title.
const char* const kTitle = "/Xmp/Dublin Core Schema/Title";
const char* const kSubject = "/Xmp/Dublin Core Schema/Subject";
const char* const kCreator = "/Xmp/Dublin Core Schema/Creator";

// Takes the map by value and erases from that copy, so the caller can still look up its Xmp
// entries afterwards.
std::map<std::string, std::string> WithoutXmp(std::map<std::string, std::string> values)
{
    std::erase_if(values, [](const auto& item) { return item.first.starts_with("Xmp."); });
    return values;
}

} // namespace

TEST_F(XmpWrite, NewPropertiesTakeTheFormTheirSchemaGivesAndLeaveExifAndIptcAlone)
{
    // The snapshot has to come before SaveInPlace, which overwrites this same path.
    const std::string path = Fixture({});
    const auto before = EngineValues(path);
    const CTavImagePtr image = Loaded(path);
    // Text without a language becomes the x-default entry; "; lang=fr" opens a second entry for
    // French.
    ASSERT_TRUE(Set(*image, kTitle, "Sunset; lang=fr Coucher de soleil"));
    // A semicolon parts the items and a comma does not, so this is four items, the last being
    // "sand, dunes". The engine joins items with commas, so its text below cannot show that; the
    // reopened value, joined with semicolons again, does.
    ASSERT_TRUE(Set(*image, kSubject, "sea; Zoë; 東京; sand, dunes"));
    ASSERT_TRUE(Set(*image, kCreator, "Ann Other"));
    ASSERT_TRUE(Set(*image, "/Xmp/Xmp/Rating", "5"));
    ASSERT_TRUE(Set(*image, "/Xmp/Adobe Photoshop/City", "Marseille"));
    SaveInPlace(*image);

    const auto after = EngineValues(path);
    EXPECT_EQ(after.at("Xmp.dc.title"), "LangAlt lang=\"x-default\" Sunset, lang=\"fr\" Coucher de soleil");
    EXPECT_EQ(after.at("Xmp.dc.subject"), "XmpBag sea, Zoë, 東京, sand, dunes");
    EXPECT_EQ(after.at("Xmp.dc.creator"), "XmpSeq Ann Other");
    EXPECT_EQ(after.at("Xmp.xmp.Rating"), "XmpText 5");
    EXPECT_EQ(after.at("Xmp.photoshop.City"), "XmpText Marseille");
    // Xmp entries are taken out of the after side alone, so the comparison counts on the fixture
    // having none to begin with.
    EXPECT_EQ(Differences(WithoutDerived(before), WithoutDerived(WithoutXmp(after))), std::vector<std::string>());

    // A second load from disk shows that the saved form reads back as the text that was set, not
    // just that the first image object remembers it.
    const CTavImagePtr reopened = Loaded(path);
    EXPECT_EQ(Text(*reopened, kTitle), "Sunset; lang=fr Coucher de soleil");
    EXPECT_EQ(Text(*reopened, kSubject), "sea; Zoë; 東京; sand, dunes");
    EXPECT_EQ(Text(*reopened, "/Xmp/Xmp/Rating"), "5");
}

TEST_F(XmpWrite, ChangedPropertiesTakeTheNewItemsAndRemovedOnesGo)
{
    // Seeds one property for each outcome: Subject and Description are changed, Label is removed,
    // and City is left alone to show that rewriting the others keeps it.
    const std::string path = Fixture({"set Xmp.dc.subject XmpBag first", "set Xmp.dc.description LangAlt Old caption",
                                      "set Xmp.photoshop.City Paris", "set Xmp.xmp.Label Red"});
    const CTavImagePtr image = Loaded(path);
    ASSERT_TRUE(Set(*image, kSubject, "second; third"));
    ASSERT_TRUE(Set(*image, "/Xmp/Dublin Core Schema/Description", "New caption"));
    // Setting an empty value is how a property is removed; the engine must then list no
    // Xmp.xmp.Label at all.
    ASSERT_TRUE(image->GetMetadata()->SetValue(registry.GetTagId("/Xmp/Xmp/Label"), {}));
    SaveInPlace(*image);

    const auto after = EngineValues(path, "X");
    // The new list replaces the old one instead of being added to it, so "first" is gone.
    EXPECT_EQ(after.at("Xmp.dc.subject"), "XmpBag second, third");
    EXPECT_EQ(after.at("Xmp.dc.description"), "LangAlt lang=\"x-default\" New caption");
    EXPECT_EQ(after.at("Xmp.photoshop.City"), "XmpText Paris");
    EXPECT_FALSE(after.contains("Xmp.xmp.Label"));
}

TEST_F(XmpWrite, PngAndTiffCarryTheWrittenProperties)
{
    for (const char* sample : {TAGROVE_SAMPLES "/formats/exiv2-bug922.png", TAGROVE_SAMPLES "/formats/Reagan.tiff"}) {
        const std::string path = Fixture({}, sample);
        const auto before = EngineValues(path);
        const CTavImagePtr image = Loaded(path);
        ASSERT_TRUE(Set(*image, kSubject, "Zoë; 東京"));
        ASSERT_TRUE(Set(*image, kTitle, "Reagan"));
        SaveInPlace(*image);

        auto after = EngineValues(path);
        // These samples may bring XMP of their own, so WithoutXmp would hide too much here. Taking
        // just the two written properties from both sides leaves the other XMP in the comparison;
        // erasing a key that is absent does nothing.
        auto unchanged = before;
        EXPECT_EQ(after.at("Xmp.dc.subject"), "XmpBag Zoë, 東京") << sample;
        EXPECT_EQ(after.at("Xmp.dc.title"), "LangAlt lang=\"x-default\" Reagan") << sample;
        for (auto* values : {&after, &unchanged}) {
            values->erase("Xmp.dc.subject");
            values->erase("Xmp.dc.title");
        }
        EXPECT_EQ(Differences(WithoutDerived(unchanged), WithoutDerived(after)), std::vector<std::string>()) << sample;
    }
}
