// Composite items read as ExifTool's MWG reading reads them (the digest decides between IPTC and XMP),
// and edited once reach every form of the photo, on every kind of fixture, leaving no stale digest
// and no over-long IPTC behind.
#include "EngineFixture.h"

#include "core/TavTextUtil.h"
#include "image/TavComposites.h"

#include <tinyxml2.h>

#include <cstdio>
#include <filesystem>
#include <set>

using namespace TAVLib;

namespace {

// Joined from string literals and ends in a slash, so a bare fixture name can be appended; being a
// std::string, it also takes a const char* with +.
const std::string kMwgData = TAGROVE_TEST_DATA "/mwg/";
// 73 bytes; its first 64 are the IPTC keyword of the fixtures.
const std::string kLongKeyword = "Calanque de Port-Miou seen from the cliff path above the old quarry, east";

using Items = std::vector<std::string>;

// Takes the bare item name, such as "City", and puts kMwgRoot in front for the lookup. The name
// must be one that MwgComposites() lists, since the result is handed out as a reference into that
// table.
const TavMwgComposite& Composite(const char* name)
{
    const TavMwgComposite* composite = FindMwgComposite(std::string(kMwgRoot) + name);
    EXPECT_TRUE(composite) << name;
    return *composite;
}

// Asks the shell whether exiftool is on the PATH; the exit status is 0 only when it is found. Each
// call starts a shell. Tests use the answer to skip, or to leave out just the comparison with
// ExifTool.
bool HasExifTool() { return std::system("command -v exiftool >/dev/null") == 0; }

// ExifTool's name of an item; its MWG module has no title.
const char* ExifToolName(std::string_view item)
{
    // Looked through first, so these renamings win over the plain names below. A nullptr here
    // means there is nothing to compare with, and callers then skip the item.
    constexpr std::pair<std::string_view, const char*> kRenamed[] = {
        {"Sublocation", "Location"}, {"DateCreated", "DateTimeOriginal"}, {"Title", nullptr}};
    for (const auto& [ours, theirs] : kRenamed) {
        if (item == ours)
            return theirs;
    }
    // Returns the table's own name and not item.data(), because a string_view need not end in a
    // null character and may not outlive the call.
    for (const TavMwgComposite& composite : MwgComposites()) {
        if (item == composite.name)
            return composite.name;
    }
    // An item that no table knows is answered like Title: no ExifTool name.
    return nullptr;
}

using Readings = std::map<std::string, Items>;

// What `exiftool -use MWG` reads from each file, by our item names; a list as its items.
std::map<std::string, Readings> ExifToolReadings(const std::vector<std::string>& paths)
{
    // One exiftool run serves all paths, which matters for the test that walks whole folders. -X
    // asks for RDF/XML, where list items stay separate elements and need no splitting on a
    // separator.
    std::string command = "exiftool -X -use MWG -MWG:all";
    for (const std::string& path : paths)
        command += " '" + path + "'";
    const std::string out = OutputOf(command + " 2>/dev/null");
    // Entities are decoded and whitespace inside values is kept, so a text read here can be
    // compared byte for byte with ours.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    std::map<std::string, Readings> readings;
    // Output that is empty or does not parse gives an empty map. Callers that look a path up with
    // at() then throw and fail; those that ask contains() first see a file without items.
    if (document.Parse(out.data(), out.size()) != tinyxml2::XML_SUCCESS || !document.RootElement())
        return readings;
    // ExifTool writes one rdf:Description per file, with the path as it was passed in rdf:about.
    // The keys of the result are therefore the very strings in paths.
    for (auto* file = document.RootElement()->FirstChildElement("rdf:Description"); file;
         file = file->NextSiblingElement("rdf:Description")) {
        // The entry is made before any tag is found, so a file that ExifTool read without MWG
        // items is present with an empty Readings.
        Readings& reading = readings[file->Attribute("rdf:about")];
        for (const TavMwgComposite& composite : MwgComposites()) {
            const char* name = ExifToolName(composite.name);
            const auto* tag = name ? file->FirstChildElement(("MWG:" + std::string(name)).c_str()) : nullptr;
            if (!tag)
                continue;
            Items items;
            // ExifTool writes a bag only for several values; a single one is the element's own
            // text. Both become a list, so one keyword and a city have the same shape as in
            // ReadComposite's result.
            if (const auto* bag = tag->FirstChildElement("rdf:Bag")) {
                for (auto* li = bag->FirstChildElement("rdf:li"); li; li = li->NextSiblingElement("rdf:li"))
                    items.emplace_back(li->GetText() ? li->GetText() : "");
            } else {
                items.emplace_back(tag->GetText() ? tag->GetText() : "");
            }
            // Stored under our name, so the text of MWG:DateTimeOriginal lands under DateCreated
            // and MWG:Location under Sublocation.
            reading[composite.name] = items;
        }
    }
    return readings;
}

// Shared helpers for the tests below: working copies of photos, and the readings by this library
// and by ExifTool in one form, so that two maps can be compared directly.
class Composites : public EngineFixture {
protected:
    // The counter in front keeps names apart when one source is copied twice, where copy_file
    // would otherwise throw on the existing target. The original file name stays at the end,
    // extension included, as in "3-stale.jpg".
    std::string Copy(const std::string& source)
    {
        const std::string path = folder.Path() + "/" + std::to_string(++fixtures) + "-" +
                                 std::filesystem::path(source).filename().string();
        std::filesystem::copy_file(source, path);
        return path;
    }

    // An item without a value gets no key, just as ExifToolReadings leaves out absent tags. A
    // missing key thus means "reads as nothing" on both sides.
    Readings OurReadings(const CTavMetadata& metadata) const
    {
        Readings readings;
        for (const TavMwgComposite& composite : MwgComposites()) {
            if (Items items = ReadComposite(metadata, composite); !items.empty())
                readings[composite.name] = std::move(items);
        }
        return readings;
    }

    // What ExifTool warns about once an edit is saved: a stale digest, an IPTC value over its bound.
    static void ExpectNoStaleDigestNorLongIptc(const std::string& path)
    {
        // -a matters: several warnings are duplicates of one tag, and without it ExifTool would
        // hold some back. Only the two texts searched for below fail the test; other warnings
        // about a photo are tolerated.
        const std::string warnings = OutputOf("exiftool -validate -warning -a -s3 '" + path + "'");
        EXPECT_EQ(warnings.find("IPTCDigest is not current"), std::string::npos) << path << "\n" << warnings;
        EXPECT_EQ(warnings.find("too long"), std::string::npos) << path << "\n" << warnings;
    }

    // The tags' values as `exiftool -s3 -f` prints them, "-" for one the file lacks.
    static std::vector<std::string> ExifToolTags(const std::string& path, const std::vector<std::string>& tags)
    {
        // With -f every tag asked for yields a line, so the lines match the requested tags in
        // number and order. -sep joins list items with a comma and a space, as the expected texts
        // are written.
        std::string command = "exiftool -s3 -f -sep ', '";
        for (const std::string& tag : tags)
            command += " '-" + tag + "'";
        const std::string out = OutputOf(command + " '" + path + "'");
        std::vector<std::string> values;
        // Splits at newlines without adding an empty entry for the last one: "a\nb\n" gives a and
        // b, as start then equals the size. If the last line has no newline, end is npos, substr
        // takes the rest and start is set to the size, which ends the loop.
        for (size_t start = 0; start < out.size();) {
            const size_t end = out.find('\n', start);
            values.push_back(out.substr(start, end - start));
            start = end == std::string::npos ? out.size() : end + 1;
        }
        return values;
    }
};

// One edit together with the text expected in each stored form afterwards, so that writing and
// checking run over the same table.
struct NewValue {
    // The bare name, as Composite() takes it.
    const char* composite;
    Items items;
    // The exiv2 tool's "type value" of each form, by key; an IPTC key only where the photo has IPTC.
    std::vector<std::pair<const char*, const char*>> exifAndXmp;
    // Empty for Rating, which is expected in XMP only.
    std::vector<std::pair<const char*, const char*>> iptc;
};

// Built once and shared by the tests that set every item, so the references handed out stay valid
// for the whole run.
const std::vector<NewValue>& NewValues()
{
    // Several values strain one form each. "Doe; John" holds the separator of the EXIF list, so
    // Artist must quote it, while IPTC repeats the tag (shown with " | ") and XMP keeps a list.
    // "sand, dunes" must stay one keyword. DateCreated has a fraction and a zone: XMP keeps both
    // in one text, EXIF spreads them over separate tags, and the IPTC time carries the zone but no
    // fraction. CreateDate has neither.
    static const std::vector<NewValue> values = {
        {"Description", {"Calanque at dusk"},
         {{"Exif.Image.ImageDescription", "Ascii Calanque at dusk"},
          {"Xmp.dc.description", "LangAlt lang=\"x-default\" Calanque at dusk"}},
         {{"Iptc.Application2.Caption", "String Calanque at dusk"}}},
        {"Creator", {"Ann Other", "Doe; John"},
         {{"Exif.Image.Artist", "Ascii Ann Other; \"Doe; John\""}, {"Xmp.dc.creator", "XmpSeq Ann Other, Doe; John"}},
         {{"Iptc.Application2.Byline", "String Ann Other | String Doe; John"}}},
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
        {"DateCreated", {"2026:05:01 19:30:00.5+02:00"},
         {{"Exif.Photo.DateTimeOriginal", "Ascii 2026:05:01 19:30:00"}, {"Exif.Photo.OffsetTimeOriginal", "Ascii +02:00"},
          {"Xmp.photoshop.DateCreated", "XmpText 2026-05-01T19:30:00.5+02:00"}},
         {{"Iptc.Application2.DateCreated", "Date 2026-05-01"}, {"Iptc.Application2.TimeCreated", "Time 19:30:00+02:00"}}},
        {"CreateDate", {"2026:05:01 19:31:00"},
         {{"Exif.Photo.DateTimeDigitized", "Ascii 2026:05:01 19:31:00"}, {"Xmp.xmp.CreateDate", "XmpText 2026-05-01T19:31:00"}},
         {{"Iptc.Application2.DigitizationDate", "Date 2026-05-01"}}},
    };
    return values;
}

// Sets every composite, saves, and checks each form and that nothing else changed.
class EveryForm : public Composites {
protected:
    // Takes a snapshot of all tags, edits and saves, then patches the snapshot with the expected
    // forms and compares it with the file. A tag that the edit should not touch is thereby checked
    // too, as its old value stays in the snapshot.
    void EditAllAndCheck(const std::string& path)
    {
        // Must be read before SaveInPlace, which overwrites the same path.
        auto expected = EngineValues(path);
        // Decides below whether IPTC forms are expected: an edit fills in IPTC where the photo has
        // some, and must not bring IPTC into a photo without it.
        const bool hasIptc = std::ranges::any_of(expected, [](const auto& item) { return item.first.starts_with("Iptc."); });
        const CTavImagePtr image = Loaded(path);
        for (const NewValue& value : NewValues()) {
            std::string error;
            // A failed ASSERT leaves only this helper, so the calling test still goes on to its
            // next photo.
            ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite(value.composite), value.items, &error)) << error;
        }
        SaveInPlace(*image);

        // Assigning by key covers both cases: a form the photo already had is replaced, and one it
        // lacked is added to the expectation.
        for (const NewValue& value : NewValues()) {
            for (const auto& [key, text] : value.exifAndXmp)
                expected[key] = text;
            for (const auto& [key, text] : value.iptc) {
                if (hasIptc)
                    expected[key] = text;
            }
        }
        // A time without a zone is written only where the photo stores one for it; the XMP copies
        // of the EXIF dates follow where the photo has them.
        if (expected.contains("Iptc.Application2.DigitizationTime"))
            expected["Iptc.Application2.DigitizationTime"] = "Time 19:31:00" + expected["Iptc.Application2.DigitizationTime"].substr(13);
        // These copies are updated but never created: DateTimeOriginal follows DateCreated and
        // DateTimeDigitized follows CreateDate. Without the update they would keep the old date
        // beside the new one.
        for (const auto& [copy, text] : {std::pair{"Xmp.exif.DateTimeOriginal", "XmpText 2026-05-01T19:30:00.5+02:00"},
                                         std::pair{"Xmp.exif.DateTimeDigitized", "XmpText 2026-05-01T19:31:00"}}) {
            if (expected.contains(copy))
                expected[copy] = text;
        }
        // ESC % G declares the IPTC texts as UTF-8. It is expected whatever the photo declared
        // before, because the new values hold characters such as © and 東京.
        if (hasIptc)
            expected["Iptc.Envelope.CharacterSet"] = "String \x1B%G";
        // The new CreateDate has no zone and no fraction. Old ones left in these two tags would be
        // read together with the new time and change it, so both must be gone.
        expected.erase("Exif.Photo.OffsetTimeDigitized");
        expected.erase("Exif.Photo.SubSecTimeDigitized");
        const auto after = EngineValues(path);
        // Compares the lists of differences with an empty list, so that a failure prints the tags
        // concerned. WithoutDerived must be applied to both sides alike.
        EXPECT_EQ(Differences(WithoutDerived(expected), WithoutDerived(after)), std::vector<std::string>()) << path;
        // The .5 of the new DateCreated is stored as the digits 5, apart from DateTimeOriginal,
        // which holds whole seconds.
        EXPECT_EQ(EngineValues(path, "E")["Exif.Photo.SubSecTimeOriginal"], "Ascii 5") << path;

        // Loaded again from disk, so the items are read from what was saved and not from the
        // edited metadata in memory. For DateCreated this also shows that date, fraction and zone
        // are put together again.
        const CTavImagePtr reopened = Loaded(path);
        for (const NewValue& value : NewValues())
            EXPECT_EQ(ReadComposite(*reopened->GetMetadata(), Composite(value.composite)), value.items) << value.composite;
        if (HasExifTool())
            ExpectNoStaleDigestNorLongIptc(path);
    }
};

} // namespace

// Checks the table itself, without a photo: a mistyped path or one placed in the wrong family's
// column fails here and names the path.
TEST_F(Composites, EveryFormIsARegisteredTagOfItsFamily)
{
    for (const TavMwgComposite& composite : MwgComposites()) {
        const std::pair<const char*, TagFamily> forms[] = {
            {composite.exifPath, TagFamilyExif},       {composite.exifSubSecPath, TagFamilyExif},
            {composite.exifOffsetPath, TagFamilyExif}, {composite.iptcPath, TagFamilyIptc},
            {composite.iptcTimePath, TagFamilyIptc},   {composite.xmpPath, TagFamilyXmp},
            {composite.xmpCopyPath, TagFamilyXmp}};
        for (const auto& [path, family] : forms) {
            // A null path means that the item has no such form.
            if (path) {
                EXPECT_TRUE(registry.FindTagNode(path)) << path;
                EXPECT_EQ(GetFamilyNumber(registry.GetTagId(path)), family) << path;
            }
        }
        // Compares addresses, so the lookup must give this very entry; a second entry with the
        // same name would fail.
        EXPECT_EQ(FindMwgComposite(std::string(kMwgRoot) + composite.name), &composite);
    }
}

// Each case is checked in both directions, so a text that is split and joined again must come back
// unchanged. Quotes may thus be added only where an item needs them.
TEST_F(Composites, ListTextsSplitAndJoinAsExifToolReadsAndWritesThem)
{
    // Inside a quoted item a doubled quote stands for one, so """Quoted"" Name" gives "Quoted"
    // Name. A quote that does not begin the item is plain text, as in say "hi". A separator at the
    // end leaves an empty last item: "a; " gives two items.
    const std::pair<const char*, Items> cases[] = {
        {"a; b", {"a", "b"}},
        {"\"Smith; Jane\"; Doe, John", {"Smith; Jane", "Doe, John"}},
        {"\"\"\"Quoted\"\" Name\"; x", {"\"Quoted\" Name", "x"}},
        {"\"a; \"\"b\"\"; c\"", {"a; \"b\"; c"}},
        {"a; ", {"a", ""}},
        {"say \"hi\"", {"say \"hi\""}},
    };
    for (const auto& [text, items] : cases) {
        EXPECT_EQ(SplitListItems(text), items) << text;
        EXPECT_EQ(JoinListItems(items), text) << text;
    }
    // A quote left open takes the rest of the text.
    EXPECT_EQ(SplitListItems("\"open; end"), Items{"open; end"});
    // An empty text is no item at all, not one empty item.
    EXPECT_EQ(SplitListItems(""), Items{});
}

// Per fixture and item, what the guidelines read: EXIF when not blank, else XMP unless the digest is
// stale or XMP holds nothing; a stale IPTC text cut at its bound is taken whole from XMP.
TEST_F(Composites, ReadingFollowsExifThenTheDigestAsExifToolDoes)
{
    struct Case {
        const char* fixture;
        const char* item;
        Items items;
    };
    // matching.jpg and stale.jpg show the rule best: both hold Lyon in IPTC, and City reads Paris
    // from XMP where the digest matches but Lyon where it is stale. In stale.jpg the keyword list
    // is the IPTC one, starting with "old", yet its second item comes whole, although IPTC holds
    // just 64 of its 73 bytes.
    const Case cases[] = {
        {"matching.jpg", "Keywords", {"new", kLongKeyword}},
        {"matching.jpg", "City", {"Paris"}},
        {"matching.jpg", "Description", {"New caption"}},
        {"matching.jpg", "Title", {"New title"}},
        {"matching.jpg", "Creator", {"Xmp Person"}},
        {"matching.jpg", "DateCreated", {"2021:02:03 04:05:06.5+02:00"}},
        {"matching.jpg", "CreateDate", {"2019:05:06"}},
        {"matching.jpg", "Rating", {"3"}},
        {"nodigest.jpg", "Keywords", {"new", kLongKeyword}},
        {"nodigest.jpg", "City", {"Paris"}},
        {"stale.jpg", "Keywords", {"old", kLongKeyword}},
        {"stale.jpg", "City", {"Lyon"}},
        {"stale.jpg", "Description", {"Old caption"}},
        {"stale.jpg", "Title", {"Old title"}},
        {"stale.jpg", "Creator", {"Iptc Person"}},
        {"stale.jpg", "DateCreated", {"2020:01:02 03:04:05+01:00"}},
        {"stale.jpg", "CreateDate", {"2019:05:06"}},
        {"exif.jpg", "Creator", {"Smith; Jane", "Doe, John", "\"Quoted\" Name"}},
        {"exif.jpg", "Keywords", {"sea; sky", "sand"}},
        {"exif.jpg", "Description", {"Xmp caption"}},
        {"exif.jpg", "DateCreated", {"2024:06:21 21:14:05.25+02:00"}},
        {"exif.jpg", "CreateDate", {"2024:06:21 21:14:06-05:30"}},
    };
    // The paths are gathered first so that exiftool runs once for all cases. A fixture used by
    // several cases is passed repeatedly, and each result overwrites an equal one.
    std::vector<std::string> paths;
    for (const Case& c : cases)
        paths.push_back(kMwgData + c.fixture);
    const auto exifTool = HasExifTool() ? ExifToolReadings(paths) : std::map<std::string, Readings>();
    for (const Case& c : cases) {
        const CTavImagePtr image = Loaded(kMwgData + c.fixture);
        EXPECT_EQ(ReadComposite(*image->GetMetadata(), Composite(c.item)), c.items) << c.fixture << " " << c.item;
        if (HasExifTool() && ExifToolName(c.item)) {
            // at() throws when ExifTool gave nothing for the fixture, so a failed run cannot pass
            // as an empty reading.
            const Readings& theirs = exifTool.at(kMwgData + c.fixture);
            EXPECT_EQ(theirs.contains(c.item) ? theirs.at(c.item) : Items(), c.items) << "exiftool: " << c.fixture << " " << c.item;
        }
    }
}

// Where our reading and ExifTool's part, and why.
struct Exception {
    // The last folder and the file name, in the form the test cuts from the full path.
    const char* file;
    const char* item;
    // Kept for the reader; the test matches on file and item alone.
    const char* rule;
};
// An entry must be a real difference: the test fails both for a difference not listed here and for
// a listed one that has gone.
constexpr Exception kExceptions[] = {
    {"formats/exiv2-bug922.png", "Copyright", "IPTC is read where XMP holds nothing; ExifTool reads no IPTC of a PNG"},
    {"formats/exiv2-bug922.png", "City", "IPTC is read where XMP holds nothing; ExifTool reads no IPTC of a PNG"},
    {"formats/exiv2-bug922.png", "State", "IPTC is read where XMP holds nothing; ExifTool reads no IPTC of a PNG"},
    {"formats/exiv2-bug922.png", "Country", "IPTC is read where XMP holds nothing; ExifTool reads no IPTC of a PNG"},
    {"formats/exiv2-canon-powershot-s40.crw", "DateCreated",
     "the engine gives the CRW's own date record as EXIF DateTimeOriginal; ExifTool's reading takes EXIF only"},
    {"mwg/broken-xmp.jpg", "Keywords", "a packet the engine cannot parse is not read: its items are unknown"},
};

TEST_F(Composites, EveryRealPhotoReadsAsExifToolsMwgReadingSaveTheListedExceptions)
{
    if (!HasExifTool())
        GTEST_SKIP() << "exiftool is not installed (tools/install-deps.sh installs it)";
    std::vector<std::string> paths;
    // Both trees are walked with their subfolders. Notes (.md) and separate .xmp files are left
    // out, as they are not photos.
    for (const char* root : {TAGROVE_SAMPLES, TAGROVE_TEST_DATA "/mwg"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && entry.path().extension() != ".md" && entry.path().extension() != ".xmp")
                paths.push_back(entry.path().string());
        }
    }
    // The order of a directory walk is unspecified; sorting makes the failure messages come in the
    // same order on each run.
    std::ranges::sort(paths);
    const auto exifTool = ExifToolReadings(paths);
    int agreeing = 0;
    std::set<std::string> differing;
    for (const std::string& path : paths) {
        // A file that does not open or load is passed over and counts neither as agreeing nor as
        // differing.
        const CTavImagePtr image = OpenImage(path);
        if (!image || Failed(image->Load()))
            continue;
        const Readings ours = OurReadings(*image->GetMetadata());
        const Readings theirs = exifTool.contains(path) ? exifTool.at(path) : Readings();
        for (const TavMwgComposite& composite : MwgComposites()) {
            if (!ExifToolName(composite.name))
                continue;
            const Items mine = ours.contains(composite.name) ? ours.at(composite.name) : Items();
            const Items other = theirs.contains(composite.name) ? theirs.at(composite.name) : Items();
            // Without this, items absent on both sides would swell the count of agreements.
            if (mine.empty() && other.empty())
                continue;
            if (mine == other) {
                ++agreeing;
                continue;
            }
            // The inner rfind gives the last slash, the outer one the slash before it, so the text
            // starts at the last folder: a path ending in /mwg/stale.jpg gives "mwg/stale.jpg
            // City" for City. This must be built just as the exceptions are, file, space and item.
            const std::string where = path.substr(path.rfind('/', path.rfind('/') - 1) + 1) + " " + composite.name;
            // Recorded for excepted differences as well, because the loop at the end looks up each
            // exception here.
            differing.insert(where);
            const bool excepted = std::ranges::any_of(kExceptions, [&](const Exception& e) {
                return where == std::string(e.file) + " " + e.item;
            });
            EXPECT_TRUE(excepted) << where << ": ours " << JoinListItems(mine) << ", exiftool " << JoinListItems(other);
        }
    }
    // The exceptions stay true: each is a difference still.
    for (const Exception& e : kExceptions)
        EXPECT_TRUE(differing.contains(std::string(e.file) + " " + e.item)) << e.file << " " << e.item << " now agrees";
    // For information only; no check depends on the numbers.
    std::printf("items agreeing with exiftool -use MWG: %d of %d\n", agreeing, agreeing + int(differing.size()));
}

// Runs the same check on photos whose starting state differs: forms missing, in another encoding,
// disagreeing with each other, or in another file format.
TEST_F(EveryForm, ItemCarriesTheNewValueAndNothingElseChanges)
{
    // With two IPTC tags removed, the edit has to create them again beside the IPTC that is left,
    // not merely replace values.
    EditAllAndCheck(Fixture({"del Iptc.Application2.City", "del Iptc.Application2.Keywords"}));
    // The bytes E9 and E8 are é and è in Latin-1 and are not valid UTF-8 here, so the edit meets
    // IPTC text in an older encoding and must leave UTF-8 behind.
    EditAllAndCheck(Fixture({"set Iptc.Application2.Caption String Caf\xE9 cr\xE8me"}));
    // The three creators disagree and must all be replaced. The XMP copy of DateTimeOriginal is
    // present here, so the check that it follows the new date takes effect.
    EditAllAndCheck(Fixture({"set Exif.Image.Artist Jane Doe", "set Iptc.Application2.Byline Iptc Person",
                             "set Xmp.dc.creator XmpSeq Xmp Person", "set Xmp.dc.subject XmpBag old",
                             "set Xmp.exif.DateTimeOriginal 2001-01-01T00:00:00"}));
    EditAllAndCheck(Fixture({"set Xmp.dc.title LangAlt Old", "set Xmp.photoshop.City Paris"},
                            TAGROVE_SAMPLES "/formats/exiv2-empty.jpg"));
    EditAllAndCheck(Fixture({}, TAGROVE_SAMPLES "/formats/exiv2-bug922.png"));
    EditAllAndCheck(Fixture({}, TAGROVE_SAMPLES "/formats/Reagan.tiff"));
    // exif.jpg stores an IPTC digitization time with the zone -05:30. As the new CreateDate has no
    // zone, the expected text is "Time 19:31:00" followed by that stored zone.
    EditAllAndCheck(Copy(kMwgData + "exif.jpg"));
}

// Per case an edit of one fixture, what every item reads afterwards, by us and by ExifTool, and
// the forms ExifTool finds.
TEST_F(Composites, EditsReadBackAsExifToolReadsThemWithEveryFormInStep)
{
    struct Edit {
        const char* item;
        std::string text;
        // When true, text is added as one item to what the photo reads, even if it holds a
        // separator, as "Roe; Richard" does. When false, CompositeItems turns the text into the
        // whole new value.
        bool append = false;
    };
    struct Case {
        const char* what;
        const char* fixture;
        Edit edit;
        // Only the items listed are checked; a case lists those that its edit could disturb.
        Readings reads;
        // ExifTool's tag names with the text it prints, where "-" means that the tag must be
        // absent.
        std::vector<std::pair<std::string, std::string>> forms;
        // True where a value is too long for IPTC; the write must then give exactly one warning,
        // and otherwise none.
        bool cutsIptc = false;
    };
    // 1999 bytes and two characters of two bytes each, 2003 in all. The IPTC caption holds 2000
    // bytes, which would split the first é, so the cut has to fall back to 1999.
    const std::string caption = std::string(1999, 'a') + "éé";
    // In the first case the save leaves a current digest, so XMP will be preferred from then on.
    // City read Lyon from IPTC, hence Lyon must be written to XMP too, or the item would change
    // without being edited. In the second case the digest already matches: City reads from XMP,
    // and its differing IPTC text, Lyon, stays as it is.
    const Case cases[] = {
        {"a keyword added where the digest is stale keeps every other item as it read",
         "stale.jpg",
         {"Keywords", "x", true},
         {{"Keywords", {"old", kLongKeyword, "x"}}, {"City", {"Lyon"}}, {"Description", {"Old caption"}},
          {"Creator", {"Iptc Person"}}, {"Title", {"Old title"}}, {"DateCreated", {"2020:01:02 03:04:05+01:00"}},
          {"CreateDate", {"2019:05:06"}}, {"Rating", {"3"}}},
         {{"XMP-photoshop:City", "Lyon"}, {"XMP-dc:Subject", "old, " + kLongKeyword + ", x"}},
         true},
        {"a keyword added where the digest matches goes after the newer XMP list",
         "matching.jpg",
         {"Keywords", "x", true},
         {{"Keywords", {"new", kLongKeyword, "x"}}, {"City", {"Paris"}}, {"Description", {"New caption"}},
          {"Creator", {"Xmp Person"}}, {"Title", {"New title"}}, {"DateCreated", {"2021:02:03 04:05:06.5+02:00"}},
          {"CreateDate", {"2019:05:06"}}, {"Rating", {"3"}}},
         {{"IPTC:Keywords", "new, " + kLongKeyword.substr(0, 64) + ", x"}, {"IPTC:City", "Lyon"}},
         true},
        {"a city set without a digest reaches both forms",
         "nodigest.jpg",
         {"City", "Marseille"},
         {{"City", {"Marseille"}}, {"Keywords", {"new", kLongKeyword}}},
         {{"IPTC:City", "Marseille"}, {"XMP-photoshop:City", "Marseille"}}},
        {"a creator with the separator is quoted in EXIF",
         "exif.jpg",
         {"Creator", "Roe; Richard", true},
         {{"Creator", {"Smith; Jane", "Doe, John", "\"Quoted\" Name", "Roe; Richard"}}},
         {{"IFD0:Artist", "\"Smith; Jane\"; Doe, John; \"\"\"Quoted\"\" Name\"; \"Roe; Richard\""}}},
        {"a date with a fraction and zone sets every part",
         "exif.jpg",
         {"DateCreated", "2025:01:02 03:04:05.5-03:00"},
         {{"DateCreated", {"2025:01:02 03:04:05.5-03:00"}}},
         {{"ExifIFD:DateTimeOriginal", "2025:01:02 03:04:05"}, {"ExifIFD:SubSecTimeOriginal", "5"},
          {"ExifIFD:OffsetTimeOriginal", "-03:00"}, {"IPTC:DateCreated", "2025:01:02"},
          {"IPTC:TimeCreated", "03:04:05-03:00"}, {"XMP-photoshop:DateCreated", "2025:01:02 03:04:05.5-03:00"}}},
        {"a date alone leaves no time in any form",
         "exif.jpg",
         {"DateCreated", "2025:01:02"},
         {{"DateCreated", {"2025:01:02"}}},
         {{"ExifIFD:DateTimeOriginal", "-"}, {"ExifIFD:SubSecTimeOriginal", "-"}, {"ExifIFD:OffsetTimeOriginal", "-"},
          {"IPTC:DateCreated", "2025:01:02"}, {"IPTC:TimeCreated", "-"}, {"XMP-photoshop:DateCreated", "2025:01:02"}}},
        {"a time without a zone takes the IPTC time's stored zone there and none elsewhere",
         "exif.jpg",
         {"CreateDate", "2025:01:02 03:04:05"},
         {{"CreateDate", {"2025:01:02 03:04:05"}}},
         {{"ExifIFD:CreateDate", "2025:01:02 03:04:05"}, {"ExifIFD:OffsetTimeDigitized", "-"},
          {"IPTC:DigitalCreationTime", "03:04:05-05:30"}, {"XMP-xmp:CreateDate", "2025:01:02 03:04:05"}}},
        {"a new default title drops the languages not given with it",
         "matching.jpg",
         {"Title", "Dusk; lang=fr Crépuscule"},
         {{"Title", {"Dusk"}}},
         {{"XMP-dc:Title", "Dusk"}, {"XMP-dc:Title-fr", "Crépuscule"}, {"XMP-dc:Title-de", "-"}, {"IPTC:ObjectName", "Dusk"}}},
        {"a caption over the IPTC bound is cut there at a character and kept whole in XMP",
         "matching.jpg",
         {"Description", caption},
         {{"Description", {caption}}},
         {{"IPTC:Caption-Abstract", std::string(1999, 'a')}, {"XMP-dc:Description", caption}},
         true},
        {"a rating is written the shortest way", "matching.jpg", {"Rating", "05"}, {{"Rating", {"5"}}}, {{"XMP-xmp:Rating", "5"}}},
        {"a rating may lie between two stars", "matching.jpg", {"Rating", "3.50"}, {{"Rating", {"3.5"}}}, {{"XMP-xmp:Rating", "3.5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so no edit sees the result of an earlier one and the fixtures
        // stay unchanged.
        const std::string path = Copy(kMwgData + c.fixture);
        const CTavImagePtr image = Loaded(path);
        CTavMetadata& metadata = *image->GetMetadata();
        const TavMwgComposite& composite = Composite(c.edit.item);
        // WriteComposite takes the whole new list, so adding an item means reading the present
        // ones first and writing them back with it.
        Items items = c.edit.append ? ReadComposite(metadata, composite) : CompositeItems(composite, c.edit.text);
        if (c.edit.append)
            items.push_back(c.edit.text);
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(WriteComposite(metadata, composite, items, &error, &warnings)) << error;
        EXPECT_EQ(warnings.size(), c.cutsIptc ? 1u : 0u);
        SaveInPlace(*image);

        // The reopened image lives until the end of this statement; OurReadings returns its texts
        // by value, so they outlast it.
        const Readings ours = OurReadings(*Loaded(path)->GetMetadata());
        const Readings theirs = HasExifTool() ? ExifToolReadings({path})[path] : Readings();
        for (const auto& [item, expected] : c.reads) {
            EXPECT_EQ(ours.contains(item) ? ours.at(item) : Items(), expected) << item;
            if (HasExifTool() && ExifToolName(item)) {
                EXPECT_EQ(theirs.contains(item) ? theirs.at(item) : Items(), expected) << "exiftool: " << item;
            }
        }
        // What our own reading gives has been checked by now; the stored forms are looked at
        // through ExifTool and need it.
        if (!HasExifTool())
            continue;
        ExpectNoStaleDigestNorLongIptc(path);
        std::vector<std::string> tags, values;
        for (const auto& [tag, value] : c.forms) {
            tags.push_back(tag);
            values.push_back(value);
        }
        // Compared as whole lists, which works because ExifToolTags keeps the order of the tags
        // and gives a line for absent ones too.
        EXPECT_EQ(ExifToolTags(path, tags), values);
    }
}

// Whatever the edit, the file leaves with a digest that matches, and its items read as before.
TEST_F(Composites, AnyEditOfAPhotoWithAStaleDigestLeavesNoItemReadingDifferently)
{
    // One tag from each family, none of them among the forms listed in NewValues(), so no item is
    // edited directly.
    for (const char* path : {"/Exif/Image/Software", "/Iptc/Application/Credit", "/Xmp/Xmp/Label"}) {
        SCOPED_TRACE(path);
        const std::string photo = Copy(kMwgData + "stale.jpg");
        const CTavImagePtr image = Loaded(photo);
        // Read while the digest is still stale, when IPTC decides.
        const Readings before = OurReadings(*image->GetMetadata());
        ASSERT_TRUE(Set(*image, path, "Other"));
        SaveInPlace(*image);
        const CTavImagePtr reopened = Loaded(photo);
        // A current digest makes the next reading prefer XMP. That the items still read the same
        // afterwards shows that XMP was brought into line with IPTC during the save.
        EXPECT_EQ(reopened->GetMetadata()->GetIptcDigest(), TavIptcDigest::Current);
        EXPECT_EQ(OurReadings(*reopened->GetMetadata()), before);
        if (HasExifTool()) {
            ExpectNoStaleDigestNorLongIptc(photo);
            // The edited copy is held against the untouched fixture, both read by ExifTool, so
            // this check does not rest on our own reading.
            EXPECT_EQ(ExifToolReadings({photo})[photo], ExifToolReadings({kMwgData + "stale.jpg"})[kMwgData + "stale.jpg"]);
        }
    }
}

TEST_F(Composites, ValuesThatDoNotFitTheItemAreRefusedAndChangeNothing)
{
    const std::string path = Copy(kMwgData + "matching.jpg");
    const CTavImagePtr image = Loaded(path);
    // Each value lies just outside a rule. 5.01 and 6 exceed the top rating, and 2023 has no 29
    // February. A date needs colons, a time needs its seconds, a fraction its digits, and a zone
    // needs a time before it. A title takes one default text, which must be present, and each
    // language once with a well-formed code. City takes a single value.
    const std::pair<const char*, Items> refused[] = {
        {"Rating", {"6"}},
        {"Rating", {"-2"}},
        {"Rating", {"four"}},
        {"Rating", {"5.01"}},
        {"DateCreated", {"2024:13:40 25:61:61"}},
        {"DateCreated", {"2023:02:29"}},
        {"DateCreated", {"2024-06-21"}},
        {"DateCreated", {"2024:06:21 10:11"}},
        {"DateCreated", {"2024:06:21 10:11:12."}},
        {"DateCreated", {"2024:06:21 10:11:12+15:00"}},
        {"DateCreated", {"2024:06:21+02:00"}},
        {"Title", {"a", "b"}},
        {"Title", {"lang=fr seul"}},
        {"Title", {"a", "lang=../../x y"}},
        {"Title", {"a", "lang=fr x", "lang=fr y"}},
        {"City", {"a", "b"}},
    };
    for (const auto& [name, items] : refused) {
        std::string error;
        EXPECT_FALSE(WriteComposite(*image->GetMetadata(), Composite(name), items, &error)) << name << " " << items.front();
        EXPECT_FALSE(error.empty());
    }
    // Checked after all refusals: every entry in the three families must still have the status it
    // was read with, so a refused write leaves no half of an edit to be saved later.
    for (const TagFamily family : {TagFamilyExif, TagFamilyIptc, TagFamilyXmp}) {
        const auto filter = static_cast<uint16_t>(family);
        for (MetadataPosition p = image->GetMetadata()->GetFirst(filter); p; image->GetMetadata()->GetNext(p, filter))
            EXPECT_EQ(image->GetMetadata()->GetEntry(p).status, EntryAsRead);
    }
    // The counterparts just inside the rules: -1 is a valid rating, 2024 is a leap year, Z is a
    // zone, and language codes may carry a region or script.
    const std::pair<const char*, Items> accepted[] = {
        {"Rating", {"-1"}}, {"DateCreated", {"2024:02:29"}}, {"DateCreated", {"2024:06:21 10:11:12Z"}},
        {"Title", {"a", "lang=de-CH b", "lang=zh-Hant-TW c"}}};
    for (const auto& [name, items] : accepted)
        EXPECT_TRUE(WriteComposite(*image->GetMetadata(), Composite(name), items)) << name << " " << items.front();
}

TEST_F(Composites, TwoHundredKeywordsKeepTheirOrderInIptcAndXmp)
{
    const std::string path = Fixture({});
    const CTavImagePtr image = Loaded(path);
    Items keywords;
    // Odd numbers get an é, as in kw1é, so plain and non-ASCII keywords alternate. Lost order or
    // mixed encoding would show in the list.
    for (int i = 0; i < 200; ++i)
        keywords.push_back("kw" + std::to_string(i) + (i % 2 ? "é" : ""));
    ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite("Keywords"), keywords));
    SaveInPlace(*image);

    EXPECT_EQ(ReadComposite(*Loaded(path)->GetMetadata(), Composite("Keywords")), keywords);
    // exiv2 prints one line per IPTC keyword and grep counts them. The space at the end of the
    // pattern makes the key match as a whole.
    const std::string iptc = OutputOf("exiv2 -PIkv '" + path + "' | grep -c '^Iptc.Application2.Keywords '");
    EXPECT_EQ(iptc, "200\n");
    std::string xmp;
    // Builds the text of one bag in the order given, beginning "XmpBag kw0, kw1é, kw2", so the
    // comparison checks order as well as content.
    for (const std::string& keyword : keywords)
        xmp += (xmp.empty() ? "XmpBag " : ", ") + keyword;
    EXPECT_EQ(EngineValues(path, "X").at("Xmp.dc.subject"), xmp);
}

TEST_F(Composites, ExifToolsMwgReadingSeesTheNewValues)
{
    if (!HasExifTool())
        GTEST_SKIP() << "exiftool is not installed (tools/install-deps.sh installs it)";
    for (const std::string& path : {Fixture({"set Exif.Image.Artist Jane Doe", "set Iptc.Application2.Byline Iptc Person",
                                             "set Xmp.dc.creator XmpSeq Xmp Person"}),
                                    Fixture({}, TAGROVE_SAMPLES "/xmp-iptc/BlueSquare.jpg"),
                                    Fixture({}, TAGROVE_SAMPLES "/formats/exiv2-bug922.png"),
                                    Fixture({}, TAGROVE_SAMPLES "/formats/Reagan.tiff"), Copy(kMwgData + "stale.jpg")}) {
        const CTavImagePtr image = Loaded(path);
        for (const NewValue& value : NewValues())
            ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite(value.composite), value.items));
        SaveInPlace(*image);

        // The maps are compared whole below, so an item that ExifTool reads beyond those written
        // fails as well. Title is left out because ExifTool's reading has none.
        Readings expected;
        for (const NewValue& value : NewValues()) {
            if (ExifToolName(value.composite))
                expected[value.composite] = value.items;
        }
        EXPECT_EQ(ExifToolReadings({path})[path], expected) << path;
        ExpectNoStaleDigestNorLongIptc(path);
    }
}

TEST_F(Composites, AnEditedExifArtistCopyrightOrDescriptionCarriesItsOtherForms)
{
    const std::string path = Fixture({"set Exif.Image.Artist Jane Doe", "set Iptc.Application2.Byline Jane Doe",
                                      "set Xmp.dc.creator XmpSeq Jane Doe", "set Xmp.dc.rights LangAlt Old rights",
                                      "set Xmp.dc.description LangAlt Kept caption"});
    const CTavImagePtr image = Loaded(path);
    // Works on a copy whose entries are all marked as read, so that only the two changes below
    // count as edits when the copy is merged back.
    CTavMetadata edited(*image->GetMetadata());
    edited.SetAllStatus(EntryAsRead);
    ASSERT_TRUE(edited.SetValueFromText(registry.GetTagId("/Exif/Image/Artist"), "Ann Other; \"Roe; Richard\""));
    // An empty value removes the tag, and its removal has to reach the other forms just as a new
    // value does.
    ASSERT_TRUE(edited.SetValue(registry.GetTagId("/Exif/Image/Copyright"), {}));
    image->GetMetadata()->MergeChanged(edited);
    // The merge brings in the EXIF values; this call then carries them to IPTC and XMP. It is
    // given the copy because the statuses there show which tags were edited.
    FollowExifEdits(*image->GetMetadata(), edited);
    SaveInPlace(*image);

    const auto after = EngineValues(path);
    EXPECT_EQ(after.at("Exif.Image.Artist"), "Ascii Ann Other; \"Roe; Richard\"");
    EXPECT_EQ(after.at("Iptc.Application2.Byline"), "String Ann Other | String Roe; Richard");
    EXPECT_EQ(after.at("Xmp.dc.creator"), "XmpSeq Ann Other, Roe; Richard");
    EXPECT_FALSE(after.contains("Exif.Image.Copyright"));
    EXPECT_FALSE(after.contains("Xmp.dc.rights"));
    // The EXIF description was not edited, so the caption held in XMP must stay, even though it is
    // a form of the same kind of item.
    EXPECT_EQ(after.at("Xmp.dc.description"), "LangAlt lang=\"x-default\" Kept caption");
}

TEST_F(Composites, AnUnreadableXmpPacketLeavesItsItemsUnknownAndRefusesTheirEdit)
{
    const std::string path = Copy(kMwgData + "broken-xmp.jpg");
    const CTavImagePtr image = Loaded(path);
    const CTavMetadata& metadata = *image->GetMetadata();
    EXPECT_NE(metadata.GetXmpProblem(), "");
    // Items that live in the broken packet must be reported as unknown, which differs from having
    // no value: an empty reading alone would not tell the two apart.
    for (const char* item : {"Keywords", "City", "Rating"})
        EXPECT_TRUE(ReadsUnreadableXmp(metadata, Composite(item))) << item;
    // The write in memory succeeds; it is the save below that refuses, with an error code of its
    // own for the unreadable packet.
    ASSERT_TRUE(WriteComposite(*image->GetMetadata(), Composite("City"), {"Nice"}));
    std::string reason;
    EXPECT_EQ(SaveImageInPlace(*image, false, &reason), TAV_E_XMP_UNREADABLE) << reason;
}
