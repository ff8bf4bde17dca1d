// Composite items edited once reach every form of the photo, on every kind of fixture, and read
// back in the guidelines' order through our loader, the exiv2 tool and ExifTool's MWG reading.
#include "EngineFixture.h"

#include "image/TavComposites.h"

using namespace TAVLib;

namespace {

// Names in this file are bare, such as "Title". The root prefix is added here, so callers must not
// pass a full path. The result refers to the entry the lookup found, not to a copy.
const TavMwgComposite& Composite(const char* name)
{
    const TavMwgComposite* composite = FindMwgComposite(std::string(kMwgRoot) + name);
    EXPECT_TRUE(composite) << name;
    return *composite;
}

// One row of the edit table: what is written to a composite and what each stored form must then
// look like. The same row drives the write, the check through exiv2 and the reading back, so a
// changed value has to be changed in all its texts.
struct NewValue {
    const char* composite;
    // Both the input of the write and the exact list that reading must return. A single-valued
    // composite has one element, Keywords has three.
    std::vector<std::string> items;
    // The exiv2 tool's "type value" of each form, by key; an IPTC key only where the photo has IPTC.
    std::vector<std::pair<const char*, const char*>> exifAndXmp;
    // Empty for Rating, which is therefore checked in XMP alone.
    std::vector<std::pair<const char*, const char*>> iptc;
};

const std::vector<NewValue>& NewValues()
{
    // Two rows are less plain than they look. The keyword "sand, dunes" holds a comma, so the XMP
    // text reads like four items though three are stored; the IPTC text with its " | " and the
    // reading back tell them apart. DateCreated goes in as "2026:05:01 19:30:00" and is stored
    // unchanged in EXIF, as 2026-05-01T19:30:00 in XMP, and as the bare date 2026-05-01 in the
    // IPTC date.
    static const std::vector<NewValue> values = {
        {"Description", {"Calanque at dusk"},
         {{"Exif.Image.ImageDescription", "Ascii Calanque at dusk"},
          {"Xmp.dc.description", "LangAlt lang=\"x-default\" Calanque at dusk"}},
         {{"Iptc.Application2.Caption", "String Calanque at dusk"}}},
        {"Creator", {"Ann Other"},
         {{"Exif.Image.Artist", "Ascii Ann Other"}, {"Xmp.dc.creator", "XmpSeq Ann Other"}},
         {{"Iptc.Application2.Byline", "String Ann Other"}}},
        {"Copyright", {"© 2026 Ann Other"},
         {{"Exif.Image.Copyright", "Ascii © 2026 Ann Other"}, {"Xmp.dc.rights", "LangAlt lang=\"x-default\" © 2026 Ann Other"}},
         {{"Iptc.Application2.Copyright", "String © 2026 Ann Other"}}},
        {"Keywords", {"Zoë", "東京", "sand, dunes"},
         {{"Xmp.dc.subject", "XmpBag Zoë, 東京, sand, dunes"}},
         {{"Iptc.Application2.Keywords", "String Zoë | String 東京 | String sand, dunes"}}},
        {"Title", {"Evening"}, {{"Xmp.dc.title", "LangAlt lang=\"x-default\" Evening"}},
         {{"Iptc.Application2.ObjectName", "String Evening"}}},
        {"City", {"Cassis"}, {{"Xmp.photoshop.City", "XmpText Cassis"}}, {{"Iptc.Application2.City", "String Cassis"}}},
        {"State", {"Provence"}, {{"Xmp.photoshop.State", "XmpText Provence"}},
         {{"Iptc.Application2.ProvinceState", "String Provence"}}},
        {"Country", {"France"}, {{"Xmp.photoshop.Country", "XmpText France"}},
         {{"Iptc.Application2.CountryName", "String France"}}},
        {"Sublocation", {"Port-Miou"}, {{"Xmp.iptc.Location", "XmpText Port-Miou"}},
         {{"Iptc.Application2.SubLocation", "String Port-Miou"}}},
        {"Rating", {"4"}, {{"Xmp.xmp.Rating", "XmpText 4"}}, {}},
        {"DateCreated", {"2026:05:01 19:30:00"},
         {{"Exif.Photo.DateTimeOriginal", "Ascii 2026:05:01 19:30:00"}, {"Xmp.photoshop.DateCreated", "XmpText 2026-05-01T19:30:00"}},
         {{"Iptc.Application2.DateCreated", "Date 2026-05-01"}}},
    };
    return values;
}

class Composites : public EngineFixture {
protected:
    // Sets every composite, saves, and checks each form and that nothing else changed.
    void EditAllAndCheck(const std::string& path)
    {
        // This snapshot must be taken before the save, because the photo is overwritten in place.
        // It becomes the expected state once the new texts are laid over it.
        auto expected = EngineValues(path);
        const bool hasIptc = std::ranges::any_of(expected, [](const auto& item) { return item.first.starts_with("Iptc."); });
        const CTavImagePtr image = Loaded(path);
        for (const NewValue& value : NewValues()) {
            std::string error;
            // A failed assertion here leaves only this helper; the calling test goes on with its
            // next fixture.
            ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite(value.composite), value.items, &error)) << error;
        }
        SaveInPlace(*image);

        // Assigning by key replaces a form the photo had and adds one it lacked, so updated and
        // newly created forms are checked alike.
        for (const NewValue& value : NewValues()) {
            for (const auto& [key, text] : value.exifAndXmp)
                expected[key] = text;
            for (const auto& [key, text] : value.iptc) {
                // A photo that began without IPTC gets no IPTC expectation, so the writer is not
                // expected to create that block just to hold the new values.
                if (hasIptc)
                    expected[key] = text;
            }
        }
        auto after = EngineValues(path);
        // The declaration the UTF-8 texts bring.
        if (hasIptc)
            expected["Iptc.Envelope.CharacterSet"] = "String \x1B%G";
        // Comparing the whole maps, rather than only the edited keys, is what shows that unrelated
        // tags survived. Both sides pass through the same filter, so what it drops cannot count as
        // a difference.
        EXPECT_EQ(Differences(WithoutDerived(expected), WithoutDerived(after)), std::vector<std::string>()) << path;

        // Loaded again from disk, so the values come from the saved file and not from the object
        // that was just edited.
        const CTavImagePtr reopened = Loaded(path);
        for (const NewValue& value : NewValues())
            EXPECT_EQ(ReadComposite(*reopened->GetMetadata(), Composite(value.composite)), value.items) << value.composite;
    }
};

} // namespace

TEST_F(Composites, EveryFormIsARegisteredTagOfItsFamily)
{
    for (const TavMwgComposite& composite : MwgComposites()) {
        // Pairs each path of a composite with the family it must belong to. A null path means the
        // composite has no such form and is skipped below.
        const std::pair<const char*, TagFamily> forms[] = {{composite.exifPath, TagFamilyExif},
                                                           {composite.iptcPath, TagFamilyIptc},
                                                           {composite.iptcTimePath, TagFamilyIptc},
                                                           {composite.exifFractionPath, TagFamilyExif},
                                                           {composite.xmpPath, TagFamilyXmp}};
        for (const auto& [path, family] : forms) {
            if (path) {
                EXPECT_TRUE(registry.FindTagNode(path)) << path;
                EXPECT_EQ(GetFamilyNumber(registry.GetTagId(path)), family) << path;
            }
        }
        // Compares addresses, not contents. If two entries shared a name, the lookup could return
        // only one of them and the other would fail here.
        EXPECT_EQ(FindMwgComposite(std::string(kMwgRoot) + composite.name), &composite);
    }
}

TEST_F(Composites, EveryFormOfEveryItemCarriesTheNewValueAndNothingElseChanges)
{
    // With both datasets deleted first, the writer has to add them instead of replacing old
    // values.
    EditAllAndCheck(Fixture({"del Iptc.Application2.City", "del Iptc.Application2.Keywords"}));
    // The bytes E9 and E8 are é and è in Latin-1 and are not valid UTF-8 here, so this photo
    // starts with a caption in another encoding than the new texts.
    EditAllAndCheck(Fixture({"set Iptc.Application2.Caption String Caf\xE9 cr\xE8me"}));
    // The three creator forms disagree at the start and must all end as "Ann Other". The old
    // keyword bag must be replaced, not extended.
    EditAllAndCheck(Fixture({"set Exif.Image.Artist Jane Doe", "set Iptc.Application2.Byline Iptc Person",
                             "set Xmp.dc.creator XmpSeq Xmp Person", "set Xmp.dc.subject XmpBag old"}));
    // From here on the second argument picks another base photo, so the same edits also run on a
    // different JPEG, a PNG and a TIFF.
    EditAllAndCheck(Fixture({"set Xmp.dc.title LangAlt Old", "set Xmp.photoshop.City Paris"},
                            TAGROVE_SAMPLES "/formats/exiv2-empty.jpg"));
    EditAllAndCheck(Fixture({}, TAGROVE_SAMPLES "/formats/exiv2-bug922.png"));
    EditAllAndCheck(Fixture({}, TAGROVE_SAMPLES "/formats/Reagan.tiff"));
}

TEST_F(Composites, ReadingPrefersExifThenIptcThenXmp)
{
    const std::string path = Fixture({"set Exif.Image.Artist Jane Doe",
                                      "set Iptc.Application2.Byline Iptc Person", "set Iptc.Application2.Caption Iptc caption",
                                      "set Xmp.dc.creator XmpSeq Xmp Person", "set Xmp.dc.subject XmpBag xmp",
                                      "set Xmp.dc.title LangAlt lang=\"x-default\" Xmp title", "set Xmp.dc.title LangAlt lang=\"fr\" Titre",
                                      "set Xmp.xmp.Rating 3", "set Xmp.photoshop.DateCreated 2020-02-03"});
    const CTavImagePtr image = Loaded(path);
    const CTavMetadata& metadata = *image->GetMetadata();
    // Creator exists in all three families and EXIF wins. Description falls to IPTC. Keywords
    // gives "sunset" from the base photo, not the "xmp" set above in XMP. Title takes the
    // x-default text over the French one. DateCreated keeps its EXIF-style value despite the XMP
    // date 2020-02-03. Country has no form at all and reads as an empty list.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Creator", {"Jane Doe"}},          {"Description", {"Iptc caption"}}, {"Keywords", {"sunset"}},
        {"Title", {"Xmp title"}},           {"Rating", {"3"}},                  {"City", {"Marseille"}},
        {"DateCreated", {"2024:06:21 21:14:05"}}, {"Country", {}},
    };
    for (const auto& [name, items] : cases)
        EXPECT_EQ(ReadComposite(metadata, Composite(name)), items) << name;
}

TEST_F(Composites, ALanguageAlternativeKeepsItsOtherLanguagesAndRemovalClearsEveryForm)
{
    const std::string path = Fixture({"set Xmp.dc.title LangAlt lang=\"x-default\" Old", "set Xmp.dc.title LangAlt lang=\"fr\" Vieux",
                                      "set Iptc.Application2.ObjectName Old", "set Exif.Image.Artist Jane Doe",
                                      "set Xmp.dc.creator XmpSeq Jane Doe"});
    const CTavImagePtr image = Loaded(path);
    // Replaces only the x-default text; the French "Vieux" must still follow it in the saved
    // value.
    ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite("Title"), {"New"}));
    // An empty list means removal: the key has to vanish from EXIF and XMP, not stay with an empty
    // text.
    ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite("Creator"), {}));
    SaveInPlace(*image);

    const auto after = EngineValues(path);
    EXPECT_EQ(after.at("Xmp.dc.title"), "LangAlt lang=\"x-default\" New, lang=\"fr\" Vieux");
    EXPECT_EQ(after.at("Iptc.Application2.ObjectName"), "String New");
    EXPECT_FALSE(after.contains("Exif.Image.Artist"));
    EXPECT_FALSE(after.contains("Xmp.dc.creator"));
}

TEST_F(Composites, ValuesThatDoNotFitTheItemAreRefusedAndChangeNothing)
{
    const std::string path = Fixture({});
    const CTavImagePtr image = Loaded(path);
    // Rating fails above and below its range and on a non-number, DateCreated on a date with
    // dashes and no time, and Title on two items because it holds one.
    const std::pair<const char*, std::vector<std::string>> refused[] = {
        {"Rating", {"6"}}, {"Rating", {"-2"}}, {"Rating", {"four"}}, {"DateCreated", {"2026-05-01"}}, {"Title", {"a", "b"}},
    };
    for (const auto& [name, items] : refused) {
        // Declared inside the loop so that a message left by an earlier refusal cannot satisfy the
        // check for this one.
        std::string error;
        EXPECT_FALSE(WriteComposite(*image->GetMetadata(), Composite(name), items, &error)) << name;
        EXPECT_FALSE(error.empty());
    }
    // The lowest accepted rating, one step above the refused -2.
    EXPECT_TRUE(WriteComposite(*image->GetMetadata(), Composite("Rating"), {"-1"}));
    EXPECT_EQ(Text(*image, "/Xmp/Xmp/Rating"), "-1");
}

TEST_F(Composites, TwoHundredKeywordsKeepTheirOrderInIptcAndXmp)
{
    const std::string path = Fixture({});
    const CTavImagePtr image = Loaded(path);
    std::vector<std::string> keywords;
    // Odd numbers get an accented letter, giving kw0, kw1é, kw2 and so on, so ASCII and multi-byte
    // keywords alternate.
    for (int i = 0; i < 200; ++i)
        keywords.push_back("kw" + std::to_string(i) + (i % 2 ? "é" : ""));
    ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite("Keywords"), keywords));
    SaveInPlace(*image);

    EXPECT_EQ(ReadComposite(*Loaded(path)->GetMetadata(), Composite("Keywords")), keywords);
    // Counts the lines whose key is exactly Keywords, one per stored dataset; the space in the
    // pattern ends the key. The path sits in single quotes and so must not contain one.
    const std::string iptc = OutputOf("exiv2 -PIkv '" + path + "' | grep -c '^Iptc.Application2.Keywords '");
    EXPECT_EQ(iptc, "200\n");
    EXPECT_EQ(ReadComposite(*Loaded(path)->GetMetadata(), Composite("Keywords")).size(), 200u);
    std::string xmp;
    // Builds the single line expected for a bag: the type before the first keyword, a comma and
    // space before each later one, as in "XmpBag kw0, kw1é, kw2".
    for (const std::string& keyword : keywords)
        xmp += (xmp.empty() ? "XmpBag " : ", ") + keyword;
    EXPECT_EQ(EngineValues(path, "X").at("Xmp.dc.subject"), xmp);
}

TEST_F(Composites, ExifToolsMwgReadingSeesTheNewValues)
{
    // The shell returns a nonzero status when the tool is not found, and the test is then skipped
    // instead of failing.
    if (std::system("command -v exiftool >/dev/null") != 0)
        GTEST_SKIP() << "exiftool is not installed (tools/install-deps.sh installs it)";
    for (const std::string& path : {Fixture({"set Exif.Image.Artist Jane Doe", "set Iptc.Application2.Byline Iptc Person",
                                             "set Xmp.dc.creator XmpSeq Xmp Person"}),
                                    Fixture({}, TAGROVE_SAMPLES "/xmp-iptc/BlueSquare.jpg"),
                                    Fixture({}, TAGROVE_SAMPLES "/formats/exiv2-bug922.png"),
                                    Fixture({}, TAGROVE_SAMPLES "/formats/Reagan.tiff")}) {
        const CTavImagePtr image = Loaded(path);
        for (const NewValue& value : NewValues())
            ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite(value.composite), value.items));
        SaveInPlace(*image);

        // The tripled -s prints bare values, and -f prints a placeholder for a missing tag, so
        // each tag keeps its own line. The "; " separator keeps the comma inside "sand, dunes"
        // distinct from the breaks between keywords.
        const std::string out = OutputOf("exiftool -use MWG -s -s -s -f -sep '; ' -Description -Creator -Copyright -Keywords "
                                         "-Title -City -State -Country -Location -Rating -DateTimeOriginal '" + path + "'");
        // The lines follow the order of the tags in the command. Sublocation is asked for as
        // Location, and DateCreated as DateTimeOriginal.
        EXPECT_EQ(out, "Calanque at dusk\nAnn Other\n© 2026 Ann Other\nZoë; 東京; sand, dunes\nEvening\nCassis\nProvence\n"
                       "France\nPort-Miou\n4\n2026:05:01 19:30:00\n")
            << path;
    }
}

TEST_F(Composites, AnEditedExifArtistCopyrightOrDescriptionCarriesItsOtherForms)
{
    const std::string path = Fixture({"set Exif.Image.Artist Jane Doe", "set Iptc.Application2.Byline Jane Doe",
                                      "set Xmp.dc.creator XmpSeq Jane Doe", "set Xmp.dc.rights LangAlt Old rights",
                                      "set Xmp.dc.description LangAlt Kept caption"});
    const CTavImagePtr image = Loaded(path);
    CTavMetadata edited(*image->GetMetadata());
    // Marks every entry of the copy as merely read, so that only the two edits below count as
    // changes when the copy is merged back.
    edited.SetAllStatus(EntryAsRead);
    ASSERT_TRUE(edited.SetValueFromText(registry.GetTagId("/Exif/Image/Artist"), "Ann Other"));
    // An empty value stands for removal, which must reach the XMP rights as well.
    ASSERT_TRUE(edited.SetValue(registry.GetTagId("/Exif/Image/Copyright"), {}));
    image->GetMetadata()->MergeChanged(edited);
    // Called after the merge, with the edited copy to tell which EXIF tags changed: the new artist
    // goes on to the IPTC byline and the XMP creator.
    FollowExifEdits(*image->GetMetadata(), edited);
    SaveInPlace(*image);

    const auto after = EngineValues(path);
    EXPECT_EQ(after.at("Exif.Image.Artist"), "Ascii Ann Other");
    EXPECT_EQ(after.at("Iptc.Application2.Byline"), "String Ann Other");
    EXPECT_EQ(after.at("Xmp.dc.creator"), "XmpSeq Ann Other");
    EXPECT_FALSE(after.contains("Exif.Image.Copyright"));
    EXPECT_FALSE(after.contains("Xmp.dc.rights"));
    // The description was not edited, so its XMP caption has to stay.
    EXPECT_EQ(after.at("Xmp.dc.description"), "LangAlt lang=\"x-default\" Kept caption");
}
