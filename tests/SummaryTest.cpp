// The summary a photographer reads first, on camera photos, a phone's GPS photo and a PNG that
// holds XMP alone, and the map link of its place.
#include "DateTestSupport.h"
#include "EngineFixture.h"

#include "core/TavDisplayNumbers.h"
#include "image/TavSummary.h"

#include <clocale>

using namespace TAVLib;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Dates show in the locale's form; pinned to C's.
class Summary : public EngineFixture {
protected:
    // Loads the photo and builds its summary with the picture's size, which comes from the image
    // and not from its tags. A photo that does not load gives an empty list. The image pointer is
    // local, while the tests read the items after it is gone.
    std::vector<TavSummaryItem> Of(const std::string& path) const
    {
        const CTavImagePtr image = Loaded(path);
        return image ? BuildSummary(*image->GetMetadata(), image->GetPictureSize()) : std::vector<TavSummaryItem>();
    }

    // Keeps the order of the items, so a comparison with the result also fails on a missing, extra
    // or misplaced row.
    static Rows KeysAndValues(const std::vector<TavSummaryItem>& items)
    {
        Rows rows;
        for (const TavSummaryItem& item : items)
            rows.emplace_back(item.key, item.value);
        return rows;
    }

    // The text for a missing row differs from an empty string, so a failure tells a row that is
    // absent from one that has no link.
    static std::string LinkOf(const std::vector<TavSummaryItem>& items, const char* key)
    {
        for (const TavSummaryItem& item : items) {
            // Making a string of the key ensures that the text is compared and not two addresses.
            if (item.key == std::string(key))
                return item.link;
        }
        return "<no row>";
    }

private:
    // Lives as long as the fixture, so it covers the whole body of each test, including the
    // loading of the photos.
    ScopedTimeLocale m_locale;
};

} // namespace

TEST_F(Summary, ACameraPhotoNamesTheCameraOnceAndTheExposureInOneLine)
{
    // The maker's name must appear once, not as "Canon Canon EOS 40D". At 100 × 68 the size stands
    // without megapixels, unlike the larger GPS photo further down.
    const std::vector<TavSummaryItem> items = Of(TAGROVE_SAMPLES "/cameras/Canon_40D.jpg");
    EXPECT_EQ(KeysAndValues(items), (Rows{{"Camera", "Canon EOS 40D"},
                                          {"Exposure", "1/160 s · f/7.1 · ISO 100 · 135 mm"},
                                          {"Taken", "05/30/2008 15:56:01"},
                                          {"Dimensions", "100 × 68"}}));
    // The labels are for people; the keys stay as they are in every language.
    EXPECT_EQ(items.at(1).label, "Exposure");
}

TEST_F(Summary, TheMakerIsLeftOutOnlyWhereTheModelRepeatsIt)
{
    const Rows expected[] = {
        {{"Camera", "NIKON D70"}},
        {{"Camera", "Panasonic DMC-FZ30"}},
    };
    // Runs parallel to the expected rows above: the same index must mean the same photo in both.
    const char* samples[] = {"/cameras/Nikon_D70.jpg", "/cameras/Panasonic_DMC-FZ30.jpg"};
    for (size_t i = 0; i < std::size(samples); ++i) {
        const Rows rows = KeysAndValues(Of(TAGROVE_SAMPLES + std::string(samples[i])));
        // The camera is the first row, and only that one is compared. With no rows, at() throws
        // instead of reading past the end.
        EXPECT_EQ(rows.at(0), expected[i][0]) << samples[i];
    }
}

TEST_F(Summary, APhonePhotoIsPlacedInDecimalDegreesWithItsEquivalentFocalLengthAndAMapLink)
{
    const std::vector<TavSummaryItem> items = Of(TAGROVE_SAMPLES "/cameras/gps_DSCN0010.jpg");
    // 640 × 480 is 307,200 pixels, shown as 0.31 MP. The focal length for 35 mm film is added in
    // brackets behind the real one.
    EXPECT_EQ(KeysAndValues(items), (Rows{{"Camera", "NIKON COOLPIX P6000"},
                                          {"Exposure", "1/75 s · f/5.9 · ISO 64 · 24 mm (112 mm in 35 mm film)"},
                                          {"Taken", "10/22/2008 16:28:39"},
                                          {"Dimensions", "640 × 480 (0.31 MP)"},
                                          {"Location", "43.467448° N, 11.885127° E"}}));
    // The coordinates appear twice in the link, once for the marker and once for the middle of the
    // map, with the same six decimals as the row.
    EXPECT_EQ(LinkOf(items, "Location"),
              "https://www.openstreetmap.org/?mlat=43.467448&mlon=11.885127#map=15/43.467448/11.885127");
}

TEST_F(Summary, APngWithXmpAloneShowsEveryRowFromItsXmpAndItsOwnSize)
{
    // Each value is written in XMP's own notation. The f-number 56/10 becomes 5.6, latitude
    // 33,51.4071S is 33 + 51.4071 / 60 = 33.856785 degrees south, and an altitude reference of 1
    // means below sea level, so 12/1 shows as -12 m.
    const std::string png = Fixture({"set Xmp.tiff.Make FUJIFILM", "set Xmp.tiff.Model X-T3",
                                     "set Xmp.exif.ExposureTime 1/250", "set Xmp.exif.FNumber 56/10",
                                     "set Xmp.exif.ISOSpeedRatings XmpSeq 400", "set Xmp.exif.FocalLength 23/1",
                                     "set Xmp.exif.GPSLatitude 33,51.4071S", "set Xmp.exif.GPSLongitude 151,12.7608E",
                                     "set Xmp.exif.GPSAltitude 12/1", "set Xmp.exif.GPSAltitudeRef 1",
                                     "set Xmp.photoshop.DateCreated 2024-06-21T21:14:05+10:00",
                                     "set Xmp.dc.title lang=x-default Harbour at dusk",
                                     "set Xmp.dc.description lang=x-default The ferry leaves",
                                     "set Xmp.dc.subject XmpBag harbour", "set Xmp.dc.creator XmpSeq Ann Other",
                                     "set Xmp.dc.rights lang=x-default CC BY 4.0", "set Xmp.xmp.Rating 4"},
                                    TAGROVE_TEST_DATA "/chunks/plain.png");
    // If the PNG held EXIF, the rows below could come from there and would prove nothing about
    // XMP. The quotes keep the path one word for the shell.
    ASSERT_EQ(OutputOf("exiv2 -PE '" + png + "' 2>/dev/null"), "") << "the fixture holds EXIF";
    const std::vector<TavSummaryItem> items = Of(png);
    // The time zone comes from the end of the XMP date itself, and the rating of 4 fills four of
    // the five stars.
    EXPECT_EQ(KeysAndValues(items), (Rows{{"Camera", "FUJIFILM X-T3"},
                                          {"Exposure", "1/250 s · f/5.6 · ISO 400 · 23 mm"},
                                          {"Taken", "06/21/2024 21:14:05 UTC+10:00"},
                                          {"Dimensions", "48 × 32"},
                                          {"Location", "33.856785° S, 151.212680° E · -12 m"},
                                          {"Title", "Harbour at dusk"},
                                          {"Description", "The ferry leaves"},
                                          {"Keywords", "harbour"},
                                          {"Creator", "Ann Other"},
                                          {"Copyright", "CC BY 4.0"},
                                          {"Rating", "★★★★☆"}}));
    // The row shows the hemisphere as a letter, but the link needs a sign: south becomes a minus.
    EXPECT_EQ(LinkOf(items, "Location"),
              "https://www.openstreetmap.org/?mlat=-33.856785&mlon=151.212680#map=15/-33.856785/151.212680");
}

TEST_F(Summary, TheTimeZoneIsTheOneStoredBesideTheDateThatWasRead)
{
    // Edits made to the fixture photo, and the text its Taken row must then show.
    struct Case {
        std::vector<std::string> commands;
        const char* taken;
    };
    // An offset of +00:00 shows as plain "UTC". In the last case the EXIF date has to be deleted
    // first, so that the IPTC date is the one read; its zone stands in the separate time entry.
    const Case cases[] = {
        {{"set Exif.Photo.DateTimeOriginal 2024:06:21 21:14:05", "set Exif.Photo.OffsetTimeOriginal +02:00"},
         "06/21/2024 21:14:05 UTC+02:00"},
        {{"set Exif.Photo.DateTimeOriginal 2024:06:21 21:14:05", "set Exif.Photo.OffsetTimeOriginal +00:00"},
         "06/21/2024 21:14:05 UTC"},
        // The EXIF date is read, so an XMP zone says nothing about it.
        {{"set Exif.Photo.DateTimeOriginal 2024:06:21 21:14:05", "set Xmp.photoshop.DateCreated 2024-06-21T21:14:05-05:00"},
         "06/21/2024 21:14:05"},
        {{"del Exif.Photo.DateTimeOriginal", "set Iptc.Application2.DateCreated 2024-06-21",
          "set Iptc.Application2.TimeCreated 21:14:05-05:00"},
         "06/21/2024 21:14:05 UTC-05:00"},
    };
    for (const Case& c : cases) {
        // Each case edits a photo of its own through a new Fixture() call. The rows are kept in a
        // variable because the iterator found next points into them.
        const Rows rows = KeysAndValues(Of(Fixture(c.commands)));
        const auto taken = std::ranges::find(rows, std::string("Taken"), &Rows::value_type::first);
        // The iterator is dereferenced on the next line, so a photo without a date has to stop the
        // test here.
        ASSERT_NE(taken, rows.end()) << c.taken;
        EXPECT_EQ(taken->second, c.taken);
    }
}

TEST_F(Summary, RatingsShowAsStarsAndARejectedPhotoSaysSo)
{
    // The empty text for a rating of 0 means that no stars are shown.
    const std::pair<const char*, const char*> cases[] = {
        {"1", "★☆☆☆☆"}, {"5", "★★★★★"}, {"-1", "Rejected"}, {"0", ""}};
    for (const auto& [rating, shown] : cases) {
        const std::vector<TavSummaryItem> items = Of(Fixture({std::string("set Xmp.xmp.Rating ") + rating}));
        const auto row = std::ranges::find_if(items, [](const TavSummaryItem& i) { return i.key == std::string("Rating"); });
        // A missing row and a row with an empty value count as the same here, which is what the
        // case of 0 relies on.
        EXPECT_EQ(row == items.end() ? std::string() : row->value, shown) << rating;
    }
}

TEST(MapLink, BothHemispheresKeepTheirSignAndAPointWhateverTheLocale)
{
    // With a null locale the call only asks for the current one. The answer is copied at once,
    // because a later setlocale may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A locale with a decimal comma where the machine has one: printf would write "43,467448" there.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    // The seventh decimal is rounded away: 43.4674483 becomes 43.467448.
    EXPECT_EQ(OpenStreetMapLink(43.4674483, 11.8851267),
              "https://www.openstreetmap.org/?mlat=43.467448&mlon=11.885127#map=15/43.467448/11.885127");
    // -70.0000004 rounds to a whole degree and still keeps its sign and all six zeros.
    EXPECT_EQ(OpenStreetMapLink(-33.8567844, -70.0000004),
              "https://www.openstreetmap.org/?mlat=-33.856784&mlon=-70.000000#map=15/-33.856784/-70.000000");
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECTs, so a failed one still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}
