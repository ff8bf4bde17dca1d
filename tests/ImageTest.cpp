/*
 * Tests how picture metadata is read, edited, saved, cleared and verified, using files written
 * into a scratch folder. A typical test builds or copies a picture, loads it, changes values by
 * tag number, saves, and then loads the file afresh, because the edited image in memory proves
 * nothing about the bytes on disk. Tests of refused saves compare the result code, often the
 * reason text, and the file's bytes before and after. Others save to memory and hand VerifySaved a
 * different picture that plays the part of a bad save. Two tests load the same files from four
 * threads at once.
 */
#include "ImagingFixtures.h"
#include "ScratchFolder.h"

#include "core/TavVarPlain.h"
#include "core/TavVarText.h"
#include "exchange/CsvExchange.h"
#include "image/ImagingKit.h"
#include "image/PictureParts.h"
#include "image/SaveInPlace.h"
#include "image/TavImage.h"
#include "registry/TagsRegistry.h"
#include "registry/XmpProperties.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace TAVLib;

namespace {

// An XMP packet around the given RDF content.
std::string XmpPacket(const std::string& content)
{
    // The wrapper binds just the x and rdf prefixes, so the content has to declare the other
    // namespaces it uses, such as xmp or dc, on its own elements.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           content + "</rdf:RDF></x:xmpmeta>";
}

// A small JPEG with no metadata of its own, the starting point for most tests here. The check
// inside is an EXPECT because gtest's ASSERT macros need a function that returns void.
std::string PlainJpeg()
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeJpeg(Testing::MakeQuadrantBitmap(64, 48), 90, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// An XMP packet in its own APP1 segment right after the start of image.
std::string WithXmp(const std::string& jpeg, const std::string& packet)
{
    // The NUL that ends the XMP signature is appended as a single character. Written inside the
    // literal it would end the C string there and be lost.
    const std::string payload = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + packet;
    // The segment's length field counts its own two bytes but not the marker. A 100-byte packet
    // gives 28 + 1 + 100 + 2 = 131, stored as 00 83. The field has 16 bits, so a packet may have
    // at most 65504 bytes.
    const size_t length = payload.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    // The first two bytes are the start-of-image marker, which has to stay in front. If the JPEG
    // already has an XMP segment, the new one lands ahead of it; one test below relies on that.
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// Gives each test its own filled tag registry and scratch folder. The helpers turn tag paths into
// numbers, load with the result checked, and read values back as display texts, so the tests can
// name tags by path alone.
class ImageFixture : public ::testing::Test {
protected:
    ImageFixture() { BuildTagRegistry(registry); }

    // Number 0 means the registry does not know the path. The failure is recorded with the path,
    // and the test carries on with 0, so a mistyped path shows up here first.
    uint32_t Id(const char* path) const
    {
        const uint32_t id = registry.GetTagId(path);
        EXPECT_NE(id, 0u) << path;
        return id;
    }

    // Opening recognises the format and loading reads the metadata, so the two are checked one
    // after the other. A failed open still returns the null pointer, as a function with a return
    // value cannot use ASSERT; the first message about the path then explains a crash that
    // follows.
    CTavImagePtr Loaded(const std::string& path) const
    {
        CTavImagePtr image = OpenImage(path);
        EXPECT_TRUE(image) << path;
        if (image) {
            EXPECT_EQ(image->Load(), S_OK) << path;
        }
        return image;
    }

    // The ASSERT leaves this helper, not the test that called it. The failure is recorded and the
    // test goes on with its next line.
    void SaveInPlace(CTavImage& image) const
    {
        ASSERT_EQ(SaveImageInPlace(image, false), S_OK);
    }

    // As the command line's clear does it.
    void ClearInPlace(const std::string& path) const
    {
        const CTavImagePtr image = Loaded(path);
        // Both calls come before the save, and the tests that clear without this helper use the
        // same pair in the same order.
        image->ClearMetadata();
        image->SetMetadata({});
        SaveInPlace(*image);
    }

    // The display texts of every entry with the id, in order.
    std::vector<std::string> Texts(const CTavImage& image, const char* path) const
    {
        std::vector<std::string> texts;
        const CTavMetadata& metadata = *image.GetMetadata();
        // Passing the last position back continues the search behind it, so repeated tags come out
        // in stored order. A tag that is absent gives an empty list, which is how the tests check
        // that something is gone.
        for (MetadataPosition pos = metadata.FindEntry(Id(path)); pos; pos = metadata.FindEntry(Id(path), pos))
            texts.push_back(registry.GetTagDisplayText(Id(path), metadata.GetEntry(pos).value.Get()));
        return texts;
    }

    // Filled once in the constructor and then just read, also by several threads at a time in one
    // test.
    CTagsRegistryServer registry;
    ScratchFolder folder;
};

} // namespace

// The total and the count for the file family are both 8, which together show that no entry of
// another family slipped in for a picture without metadata.
TEST_F(ImageFixture, JpegWithoutMetadataHoldsExactlyTheEightFileFacts)
{
    const CTavImagePtr image = Loaded(folder.Write("plain.jpg", PlainJpeg()));
    ASSERT_TRUE(image);
    const CTavMetadata& metadata = *image->GetMetadata();
    EXPECT_EQ(metadata.GetEntryCount(), 8);
    EXPECT_EQ(metadata.GetEntryCount(TagFamilyFile), 8);
    EXPECT_EQ(Texts(*image, "/File/Main/FileName"), std::vector<std::string>{"plain.jpg"});
    EXPECT_EQ(Texts(*image, "/File/Main/FileExtension"), std::vector<std::string>{"jpg"});
    EXPECT_FALSE(image->GetThumbnail());
}

TEST_F(ImageFixture, BytesTheEngineDoesNotRecogniseDoNotOpen)
{
    // The name ends in .jpg on purpose: the content decides, not the extension.
    const std::string path = folder.Write("notes.jpg", "These are notes, not a photograph at all.");
    CTavImage image;
    EXPECT_EQ(image.Open(path), TAV_E_IMAGE_NOTOPEN);
    // OpenImage reports the same failure as a null pointer instead of a code, and does so for a
    // file that does not exist as well.
    EXPECT_FALSE(OpenImage(path));
    EXPECT_FALSE(OpenImage(folder.Path() + "/missing.jpg"));
}

TEST_F(ImageFixture, EditedTagsReadBackAfterSaveAndReopen)
{
    const std::string path = folder.Write("edit.jpg", PlainJpeg());
    {
        // The block ends the first image's life before the file is loaded again, so the values
        // checked below come from the disk.
        const CTavImagePtr image = Loaded(path);
        CTavMetadata& metadata = *image->GetMetadata();
        ASSERT_TRUE(metadata.SetValueFromText(Id("/Exif/Image/Model"), "Tagrove One"));
        // Entered as a fraction and shown as an f-number: 28/10 is 2.8, hence "f/2.8" below.
        ASSERT_TRUE(metadata.SetValueFromText(Id("/Exif/Photo/FNumber"), "28/10"));
        // The umlaut and the sharp s check that text outside ASCII survives the trip through the
        // comment's character set.
        ASSERT_TRUE(metadata.SetValueFromText(Id("/Exif/Photo/UserComment"), "Grüße"));
        // Degrees, minutes and seconds separated by spaces; the seconds may have decimals, and the
        // display shows six of them.
        ASSERT_TRUE(metadata.SetValueFromText(Id("/Exif/Gps/Latitude"), "46 30 15.5"));
        SaveInPlace(*image);
    }
    const CTavImagePtr image = Loaded(path);
    EXPECT_EQ(Texts(*image, "/Exif/Image/Model"), std::vector<std::string>{"Tagrove One"});
    EXPECT_EQ(Texts(*image, "/Exif/Photo/FNumber"), std::vector<std::string>{"f/2.8"});
    EXPECT_EQ(Texts(*image, "/Exif/Photo/UserComment"), std::vector<std::string>{"Grüße"});
    EXPECT_EQ(Texts(*image, "/Exif/Gps/Latitude"), std::vector<std::string>{"46° 30' 15.500000\""});
    // GPS data gets its version and map datum on save.
    EXPECT_EQ(Texts(*image, "/Exif/Gps/VersionID"), std::vector<std::string>{"2.2.0.0"});
    // Neither this value nor the version was set by the test, so both can only come from the save.
    EXPECT_EQ(Texts(*image, "/Exif/Gps/MapDatum"), std::vector<std::string>{"WGS-84"});
}

TEST_F(ImageFixture, ApertureIsComputedFromFNumberWhenMissing)
{
    const std::string path = folder.Write("aperture.jpg", PlainJpeg());
    {
        const CTavImagePtr image = Loaded(path);
        // The Exif aperture is twice the base-2 logarithm of the f-number. For 2.8 that is about
        // 2.97, which the save stores rounded as 3/1.
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Photo/FNumber"), "28/10"));
        // Takes out an aperture that may already be present, so that the one read back has to be
        // the save's own work.
        image->GetMetadata()->RemoveId(Id("/Exif/Photo/Aperture"));
        SaveInPlace(*image);
    }
    const CTavImagePtr image = Loaded(path);
    const CTavMetadata& metadata = *image->GetMetadata();
    const MetadataPosition aperture = metadata.FindEntry(Id("/Exif/Photo/Aperture"));
    ASSERT_TRUE(aperture);
    std::string text;
    // Reads the value's own text, the bare fraction, where the registry's display text would
    // format it for people.
    metadata.GetEntry(aperture).value->GetText(text, 0);
    EXPECT_EQ(text, "3/1");
}

TEST_F(ImageFixture, RepeatedKeywordsKeepTheirOrderWhenOneChangesOrGoes)
{
    const std::string path = folder.Write("keywords.jpg", PlainJpeg());
    const uint32_t keywords = Id("/Iptc/Application/Keywords");
    {
        const CTavImagePtr image = Loaded(path);
        // Setting index i when i entries exist appends one, so the loop builds a, b, c.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(image->GetMetadata()->SetValueFromTextAt(keywords, i, std::string(1, char('a' + i))));
        SaveInPlace(*image);
    }
    {
        const CTavImagePtr image = Loaded(path);
        ASSERT_EQ(Texts(*image, "/Iptc/Application/Keywords"), (std::vector<std::string>{"a", "b", "c"}));
        // The change at index 1 comes before the removal at index 0. The other way round, the
        // entries would have moved up and index 1 would mean "c".
        ASSERT_TRUE(image->GetMetadata()->SetValueFromTextAt(keywords, 1, "B"));
        // An empty value removes the entry at that index, leaving "B" and "c" in their old order.
        ASSERT_TRUE(image->GetMetadata()->SetValueAt(keywords, 0, {}));
        SaveInPlace(*image);
    }
    const CTavImagePtr image = Loaded(path);
    EXPECT_EQ(Texts(*image, "/Iptc/Application/Keywords"), (std::vector<std::string>{"B", "c"}));
}

TEST_F(ImageFixture, SavingWithoutChangesKeepsExifAndIptc)
{
    const std::string path = folder.Write("same.jpg", PlainJpeg());
    {
        const CTavImagePtr image = Loaded(path);
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Iptc/Application/City"), "Lyon"));
        SaveInPlace(*image);
    }
    // This image is saved with no edit at all, yet the save still rewrites the file it came from.
    const CTavImagePtr first = Loaded(path);
    SaveInPlace(*first);
    const CTavImagePtr second = Loaded(path);
    // The Exif version was not set by the test. Comparing it too covers a tag that did not come
    // from an edit made here.
    for (const char* tag : {"/Exif/Image/Artist", "/Iptc/Application/City", "/Exif/Photo/ExifVersion"})
        EXPECT_EQ(Texts(*first, tag), Texts(*second, tag)) << tag;
    // Equal counts show that a second save neither piles up further Exif entries nor drops some
    // that the three tags above would not reveal.
    EXPECT_EQ(first->GetMetadata()->GetEntryCount(TagFamilyExif), second->GetMetadata()->GetEntryCount(TagFamilyExif));
}

TEST_F(ImageFixture, XmpPropertiesOutsideTheTablesKeepTheirNames)
{
    // The packet mixes three cases: properties the tables list (Rating, subject), an unlisted one
    // in a listed namespace (NoSuchProperty), and one in a namespace that is not listed at all
    // (dwc).
    const std::string packet = XmpPacket(
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:dwc=\"http://rs.tdwg.org/dwc/terms/\" dwc:scientificName=\"Quercus robur\""
        " xmp:Rating=\"4\" xmp:NoSuchProperty=\"x\">"
        "<dc:subject><rdf:Bag><rdf:li>sea</rdf:li><rdf:li>sky</rdf:li></rdf:Bag></dc:subject>"
        "</rdf:Description>");
    const CTavImagePtr image = Loaded(folder.Write("xmp.jpg", WithXmp(PlainJpeg(), packet)));
    const CTavMetadata& metadata = *image->GetMetadata();
    EXPECT_EQ(Texts(*image, "/Xmp/Xmp/Rating"), std::vector<std::string>{"4"});
    // The two items of the bag form one entry, and its display text joins them with a semicolon.
    EXPECT_EQ(Texts(*image, "/Xmp/Dublin Core Schema/Subject"), std::vector<std::string>{"sea; sky"});
    // Not under the number of the namespace's first property, which would show it by that name.
    const MetadataPosition unknown = metadata.FindEntry(MakeTagId(TagFamilyXmp, 2, 0xFFFF));
    ASSERT_TRUE(unknown);
    // Entries under the number 0xFFFF share it whatever their property, so the name kept in the
    // entry is what tells them apart.
    EXPECT_EQ(metadata.GetEntry(unknown).xmpName, "NoSuchProperty");
    EXPECT_FALSE(metadata.FindEntry(MakeTagId(TagFamilyXmp, 2, 0)));
    // A namespace no table lists (Darwin Core): its properties under their qualified names.
    const MetadataPosition other = metadata.FindEntry(MakeTagId(TagFamilyXmp, kXmpOtherNamespaces, 0xFFFF));
    ASSERT_TRUE(other);
    EXPECT_EQ(metadata.GetEntry(other).xmpName, "dwc:scientificName");
    const std::string csv = BuildCsvExport(&metadata);
    // The export puts the kept name where a listed tag's name would stand in the path. For the
    // foreign namespace it includes the prefix, since the group alone does not say which namespace
    // it was.
    EXPECT_NE(csv.find("\"/Xmp/Other Namespaces/dwc:scientificName\", \"Quercus robur\"\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"/Xmp/Xmp/NoSuchProperty\", \"x\"\r\n"), std::string::npos) << csv;
}

TEST_F(ImageFixture, ClearingRemovesExifIptcXmpAndTheThumbnail)
{
    // The file starts out with an XMP packet that holds no properties, so the clear also meets an
    // empty packet.
    const std::string path = folder.Write("clear.jpg", WithXmp(PlainJpeg(), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"));
    {
        const CTavImagePtr image = Loaded(path);
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Iptc/Application/City"), "Lyon"));
        // The bitmap is 64 pixels wide but the thumbnail made from it is 160 wide, as checked
        // after reloading.
        image->SetThumbnail(CreateThumbnailForImage(Testing::MakeQuadrantBitmap(64, 48)));
        SaveInPlace(*image);
    }
    {
        const CTavImagePtr image = Loaded(path);
        ASSERT_TRUE(image->GetThumbnail());
        EXPECT_EQ(image->GetThumbnail()->GetWidth(), 160);
        image->ClearMetadata();
        image->SetMetadata({});
        SaveInPlace(*image);
    }
    const CTavImagePtr image = Loaded(path);
    // Back to the same 8 file facts that a JPEG without metadata shows.
    EXPECT_EQ(image->GetMetadata()->GetEntryCount(), 8);
    EXPECT_FALSE(image->GetThumbnail());
}

TEST_F(ImageFixture, FormatWithoutWriteSupportLeavesAnEmptyOutputAndTheImageUntouched)
{
    // A 28-character signature followed by zeros, which is enough for the format to be recognised
    // on opening.
    const std::string raf = "FUJIFILMCCD-RAW 0201FF129502" + std::string(300, '\0');
    const std::string path = folder.Write("camera.raf", raf);
    CTavImage image;
    ASSERT_EQ(image.Open(path), S_OK);
    const std::string output = folder.Path() + "/out.raf";
    // The output file exists after the refusal but has no bytes, so a caller has to go by the
    // result code and not by whether the file is there.
    EXPECT_EQ(image.Save(output), TAV_E_IMAGE_WRITENOTSUPPORTED);
    EXPECT_EQ(std::filesystem::file_size(output), 0u);
    EXPECT_EQ(ReadWholeFile(path), raf);
}

TEST_F(ImageFixture, UnhandledFormatsTheEngineKnowsAreNotOpened)
{
    CTavImage image;
    const std::string sidecar = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta><?xpacket end=\"w\"?>";
    // A code of its own: the engine recognises this sidecar, unlike the plain notes above, which
    // give TAV_E_IMAGE_NOTOPEN.
    EXPECT_EQ(image.Open(folder.Write("picture.xmp", sidecar)), TAV_E_IMAGE_UNKNOWNTYPE);
}

// Every file under tests/data (samples, exchange files, inputs the fuzzers found) is read as an
// image, exported and saved, and applied as an exchange file to a photo; under the sanitizers
// this checks that none of them crashes or misbehaves.
TEST_F(ImageFixture, EveryTestDataFileLoadsOrImportsOrFailsCleanly)
{
    const std::filesystem::path data = TAGROVE_TEST_DATA;
    ASSERT_TRUE(std::filesystem::is_directory(data)) << data;
    const std::string photo = folder.Write("photo.jpg", ReadWholeFile(TAGROVE_EXAMPLE_PHOTO));
    size_t files = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(data)) {
        if (!file.is_regular_file())
            continue;
        // Adds the file's path to each failure reported during this pass, which would otherwise
        // not say which input caused it.
        SCOPED_TRACE(file.path().string());
        ++files;
        CTavImage image;
        if (Succeeded(image.Open(file.path().string())) && Succeeded(image.Load())) {
            std::vector<uint8_t> bytes;
            // The results of the save, exports and imports are left unchecked, since a refusal is
            // a fine outcome for such inputs.
            image.SaveToMemory(bytes);
            image.ExportXml(folder.Path() + "/export.xml");
            image.ExportCsv(folder.Path() + "/export.txt");
        }
        // Loaded afresh for each input so that one file's imported values do not carry over to the
        // next. The photo on disk stays as it was because the result is saved to memory.
        const CTavImagePtr target = Loaded(photo);
        target->ImportXml(file.path().string());
        target->ImportCsv(file.path().string());
        std::vector<uint8_t> bytes;
        target->SaveToMemory(bytes);
    }
    // Without a lower bound the test would pass on an empty folder, having tried nothing.
    EXPECT_GT(files, 30u);
}

TEST_F(ImageFixture, VerificationNamesTheTagThatDidNotReadBack)
{
    const std::string path = folder.Write("verify.jpg", PlainJpeg());
    const CTavImagePtr image = Loaded(path);
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(image->SaveToMemory(bytes), S_OK);
    // The untouched original stands in for a saved file that lost the change.
    const std::string original = PlainJpeg();
    std::string unread;
    // The edit set Artist and the original has none, so the verification fails and puts that tag's
    // path into the string.
    EXPECT_EQ(image->VerifySaved({reinterpret_cast<const uint8_t*>(original.data()), original.size()}, &unread),
              TAV_E_METADATA_VERIFY);
    EXPECT_EQ(unread, "/Exif/Image/Artist");
    // The counterpart: the same image accepts the bytes it really produced, so the failure above
    // comes from the data passed in.
    EXPECT_EQ(image->VerifySaved(bytes), S_OK);
}

// Both engine releases make room in a full segment by dropping the value, 0.28 from its own data too:
// the save must refuse before that happens.
TEST_F(ImageFixture, ValueTooLargeForTheJpegSegmentIsRefusedAsSuchWithTheFileUnchanged)
{
    const std::string original = PlainJpeg();
    const std::string path = folder.Write("large.jpg", original);
    const CTavImagePtr image = Loaded(path);
    // A JPEG segment's length field has 16 bits, so 70000 characters cannot fit in one segment
    // whatever else it holds.
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), std::string(70000, 'a')));
    std::string reason;
    EXPECT_EQ(SaveImageInPlace(*image, false, &reason), TAV_E_METADATA_TOOLARGE) << reason;
    EXPECT_EQ(ReadWholeFile(path), original);
}

TEST_F(ImageFixture, TiffIsRewrittenWithoutTouchingTheOpenFile)
{
    const std::vector<uint8_t> tiff =
        Testing::EncodeTiffFixture(Testing::MakeQuadrantBitmap(32, 24), Testing::TiffLayout::Rgb8);
    const std::string original(tiff.begin(), tiff.end());
    const std::string path = folder.Write("scan.tif", original);
    const CTavImagePtr image = Loaded(path);
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(image->SaveToMemory(bytes), S_OK);
    // Saving to memory must leave the file on disk alone, even though the image was opened from
    // it. The in-place save that follows then changes it from the same image.
    EXPECT_EQ(ReadWholeFile(path), original);
    SaveInPlace(*image);
    EXPECT_EQ(Texts(*Loaded(path), "/Exif/Image/Artist"), std::vector<std::string>{"Jane"});
}

TEST_F(ImageFixture, ASecondSaveOfOneImageGivesWhatASingleSaveOfTheSameEditsGives)
{
    const std::string path = folder.Write("twice.jpg", PlainJpeg());
    const CTavImagePtr image = Loaded(path);
    std::vector<uint8_t> first;
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
    ASSERT_EQ(image->SaveToMemory(first), S_OK);
    std::vector<uint8_t> second;
    // Changes the same tag after a save, so remains of "Jane" in the engine's own data would show
    // up in the second result.
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Ann"));
    ASSERT_EQ(image->SaveToMemory(second), S_OK);
    EXPECT_EQ(image->VerifySaved(second), S_OK);

    const CTavImagePtr fresh = Loaded(path);
    ASSERT_TRUE(fresh->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Ann"));
    std::vector<uint8_t> single;
    ASSERT_EQ(fresh->SaveToMemory(single), S_OK);
    // The file was not written in between, so both images began from the same bytes. Full equality
    // also catches leftovers that the metadata would not show, such as a different layout.
    EXPECT_EQ(second, single);
}

TEST_F(ImageFixture, ImagesLoadOnSeveralThreadsFromOneRegistry)
{
    const std::string packet = XmpPacket("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                                         "xmp:Rating=\"3\" xmp:Unlisted=\"y\"/>");
    const std::string path = folder.Write("shared.jpg", WithXmp(PlainJpeg(), packet));
    // The count is taken on one thread first and is the yardstick for the loads below.
    const int32_t expected = Loaded(path)->GetMetadata()->GetEntryCount();
    // Looked up before the threads start, so a failed lookup is reported once here and not as 80
    // mismatches.
    const uint32_t rating = Id("/Xmp/Xmp/Rating");
    std::vector<std::thread> threads;
    // Atomic because four threads may add to it at the same time.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                CTavImagePtr image = OpenImage(path);
                // The order matters: the null check guards the load, and the load has to succeed
                // before the entries are read. One bad pass adds one, whichever part failed.
                if (!image || Failed(image->Load()) || image->GetMetadata()->GetEntryCount() != expected ||
                    registry.GetTagDisplayText(rating, image->GetMetadata()->GetValue(rating).Get()) != "3")
                    ++mismatches;
            }
        });
    }
    // The threads use this function's variables by reference, so they have to end before it
    // returns and before the count is read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ImageFixture, RichXmpPacketsParseOnSeveralThreadsAtOnce)
{
    std::vector<std::string> paths;
    std::vector<int32_t> expected;
    for (const char* name : {"BlueSquare.jpg", "no_exif.jpg", "iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg"}) {
        paths.push_back(folder.Write(name, ReadWholeFile(std::string(TAGROVE_SAMPLES) + "/xmp-iptc/" + name)));
        // The lists are complete before the first thread starts and are just read afterwards, so
        // they need no lock.
        expected.push_back(Loaded(paths.back())->GetMetadata()->GetEntryCount(TagFamilyXmp));
    }
    std::vector<std::thread> threads;
    std::atomic<int> unparsed{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 30; ++i) {
                // Goes round the three files, so pass 4 takes file 1 and each thread reads every
                // file ten times. The threads begin with the same file, which makes them parse the
                // same packet at nearly the same time.
                const size_t file = static_cast<size_t>(i) % paths.size();
                CTavImagePtr image = OpenImage(paths[file]);
                if (!image || Failed(image->Load()) || image->GetMetadata()->GetEntryCount(TagFamilyXmp) != expected[file])
                    ++unparsed;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(unparsed, 0);
}

namespace {

// The dc:format element is never closed: the engine's XMP toolkit refuses the packet.
const std::string kUnparsableXmp = XmpPacket(
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>image/jpeg"
    "</rdf:Description>");

// Writes the highest byte first: 0x0424 in two bytes starts with a shift of 8 and gives 04 24.
// Higher bits that do not fit are dropped. More than 4 bytes must not be asked for, as shifting a
// 32-bit value by 32 or more is undefined.
std::string BigEndian(uint32_t value, int bytes)
{
    std::string text;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        text += static_cast<char>(value >> shift & 0xFF);
    return text;
}

std::string ResourceBlock(const std::string& signature, uint16_t id, const std::string& data)
{
    // The two zero bytes are an empty name, padded to even length as the format requires.
    std::string block = signature + BigEndian(id, 2) + std::string(2, '\0') + BigEndian(data.size(), 4) + data;
    // Data of odd length gets a pad byte that the length field does not count. For 11 bytes the
    // field says 11 and 12 are written, 24 with the header. Without it the next block would be
    // looked for one byte off.
    return data.size() % 2 ? block + '\0' : block;
}

// A 2 x 2 RGB Photoshop file with the resource blocks given.
std::string PsdWithResources(const std::string& resources)
{
    // The header takes 26 bytes: signature, version, 6 reserved bytes, 3 channels, height, width,
    // 8 bits a channel and RGB mode. An empty colour table and the resources' length follow, 4
    // bytes each. After the resources come an empty layer section, compression 0 and 2 x 2 x 3 =
    // 12 bytes of picture.
    return "8BPS" + BigEndian(1, 2) + std::string(6, '\0') + BigEndian(3, 2) + BigEndian(2, 4) + BigEndian(2, 4) +
           BigEndian(8, 2) + BigEndian(3, 2) + BigEndian(0, 4) + BigEndian(resources.size(), 4) + resources +
           BigEndian(0, 4) + BigEndian(0, 2) + std::string(12, '\x80');
}

// Photoshop keeps the XMP packet in the resource numbered 0x0424.
std::string PsdWithXmp(const std::string& packet) { return PsdWithResources(ResourceBlock("8BIM", 0x0424, packet)); }

// A view, not a copy: the string has to outlive the span. A temporary passed directly inside a
// call lasts until that whole expression ends, which is enough for the checks below.
std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

TEST_F(ImageFixture, AnXmpPacketTheEngineCannotParseIsWrittenBackByteForByte)
{
    for (const auto& [name, content] : {std::pair("broken-xmp.jpg", WithXmp(PlainJpeg(), kUnparsableXmp)),
                                        std::pair("broken-xmp.psd", PsdWithXmp(kUnparsableXmp))}) {
        SCOPED_TRACE(name);
        const std::string path = folder.Write(name, content);
        const CTavImagePtr image = Loaded(path);
        // The edit is to Exif alone. That is why the save may go ahead: it can carry the unread
        // packet over as raw bytes.
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "X"));
        SaveInPlace(*image);
        EXPECT_NE(ReadWholeFile(path).find(kUnparsableXmp), std::string::npos);
        EXPECT_EQ(Texts(*Loaded(path), "/Exif/Image/Artist"), std::vector<std::string>{"X"});
    }
}

// A packet the engine refuses reads as no XMP at all: an edit of it would write a packet holding the
// edit alone and lose every other property.
TEST_F(ImageFixture, AnXmpEditOfAPacketTheEngineCannotParseIsRefusedSayingWhereItBreaks)
{
    const std::string packet = XmpPacket(
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmp:Rating=\"4\">\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Sun&#x1;set</rdf:li></rdf:Alt></dc:title>\n"
        "</rdf:Description>");
    const std::string original = WithXmp(PlainJpeg(), packet);
    const std::string path = folder.Write("control-character.jpg", original);
    const CTavImagePtr image = Loaded(path);
    const std::string problem = image->GetXmpProblem();
    EXPECT_TRUE(problem.starts_with("line 2, in dc:title: the character reference &#x1; (XMP Toolkit error")) << problem;
    // An XMP edit this time, so the packet would have to be rebuilt, unlike the Exif edit in the
    // test above.
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Xmp/Xmp/Rating"), "5"));
    std::string reason;
    EXPECT_EQ(SaveImageInPlace(*image, false, &reason), TAV_E_XMP_UNREADABLE);
    // The reason repeats the image's own problem text, so the user reads the same position and
    // cause in both places.
    EXPECT_EQ(reason, "the XMP packet cannot be read (" + problem +
                          "), and an XMP edit would replace it by one holding only the edit; the file was not changed");
    EXPECT_EQ(ReadWholeFile(path), original);
}

// Readers check the signature the resources start with: removing the IPTC must not leave another
// program's block first.
TEST_F(ImageFixture, AClearedPhotoshopFileStillStartsItsResourcesWithAPhotoshopBlock)
{
    // One IPTC dataset: the marker 0x1c, record 2, dataset 0x78 (120, the caption), a two-byte
    // length of 5 and the text.
    const std::string caption = "\x1c\x02\x78" + BigEndian(5, 2) + "Hello";
    // Horizontal and vertical resolution as 16.16 fixed-point numbers, so 72 is written as 72 <<
    // 16, with display units behind each.
    const std::string resolution = BigEndian(72 << 16, 4) + BigEndian(1, 2) + BigEndian(1, 2) + BigEndian(72 << 16, 4) +
                                   BigEndian(1, 2) + BigEndian(1, 2);
    const std::string vendor = ResourceBlock("AgHg", 0x0001, "vendor data");
    // The order sets up the case. Once the IPTC block is gone, "AgHg" would come first, so the
    // resolution block at the end has to move to the front.
    const std::string path = folder.Write("vendor-blocks.psd", PsdWithResources(ResourceBlock("8BIM", 0x0404, caption) + vendor +
                                                                                ResourceBlock("DCSR", 0x03e8, "x") +
                                                                                ResourceBlock("8BIM", 0x03ed, resolution)));
    const CTavImagePtr image = Loaded(path);
    ASSERT_EQ(Texts(*image, "/Iptc/Application/Caption"), std::vector<std::string>{"Hello"});
    image->ClearMetadata();
    image->SetMetadata({});
    SaveInPlace(*image);
    const std::string saved = ReadWholeFile(path);
    // 26 bytes of header, 4 for the empty colour table's length and 4 for the length of the
    // resources: the first block starts at byte 34.
    const size_t resources = 26 + 4 + 4;
    EXPECT_EQ(saved.substr(resources, 6), "8BIM" + BigEndian(0x03ed, 2));
    // The other program's block has to survive complete, header and padding included; it may just
    // not stand first.
    EXPECT_NE(saved.find(vendor), std::string::npos);
    EXPECT_EQ(saved.find("Hello"), std::string::npos);
}

TEST_F(ImageFixture, ASavedResultLackingValuesNobodyRemovedIsRefusedNamingThem)
{
    const std::string packet = XmpPacket(
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\" xmp:Label=\"red\"/>");
    const CTavImagePtr image = Loaded(folder.Write("rich.jpg", WithXmp(PlainJpeg(), packet)));
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(image->SaveToMemory(bytes), S_OK);
    // Shows first that a proper save passes, so the refusal below is down to the missing packet
    // alone.
    EXPECT_EQ(image->VerifySaved(bytes), S_OK);
    // The same edit on the picture without its XMP stands for an engine that dropped the packet.
    const CTavImagePtr bare = Loaded(folder.Write("bare.jpg", PlainJpeg()));
    ASSERT_TRUE(bare->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
    std::vector<uint8_t> withoutXmp;
    ASSERT_EQ(bare->SaveToMemory(withoutXmp), S_OK);
    std::string lost;
    EXPECT_EQ(image->VerifySaved(withoutXmp, &lost), TAV_E_METADATA_LOSS);
    // Rating and Label are the two. The edited Artist is present in the bare picture, so it is not
    // what the check complains about.
    EXPECT_EQ(lost, "2 XMP properties");
}

TEST_F(ImageFixture, AnXmpPacketThatChangedInTheSaveIsFoundThoughNoEditTouchedXmp)
{
    const auto packetWith = [](const std::string& label) {
        return XmpPacket("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Label=\"" +
                         label + "\"/>");
    };
    const CTavImagePtr image = Loaded(folder.Write("labelled.jpg", WithXmp(PlainJpeg(), packetWith("red"))));
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(image->SaveToMemory(bytes), S_OK);
    ASSERT_EQ(image->VerifySaved(bytes), S_OK);
    const std::string saved(bytes.begin(), bytes.end());
    const size_t label = saved.find("\"red\"");
    // The searched text includes the quotes. Without this stop, a failed search would leave npos
    // as the offset for the cutting below.
    ASSERT_NE(label, std::string::npos);
    // The engine reads the first of two XMP segments.
    const std::string changed[] = {
        saved.substr(0, label) + "\"blu\"" + saved.substr(label + 5),
        WithXmp(saved, packetWith("blu")),
    };
    for (const std::string& result : changed) {
        std::string lost;
        EXPECT_EQ(image->VerifySaved(Bytes(result), &lost), TAV_E_METADATA_LOSS);
        EXPECT_EQ(lost, "1 XMP property");
    }
}

TEST_F(ImageFixture, AnXmpEditIsRefusedWhenAnotherPropertyWouldGoButAnEmptyOneMayGo)
{
    // The label is passed as a whole attribute with its leading space, so an empty string gives a
    // well-formed packet without it.
    const auto packetWith = [](const std::string& label) {
        return XmpPacket("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmp:Rating=\"2\"" + label + ">"
                         "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\"/></rdf:Alt></dc:rights>"
                         "</rdf:Description>");
    };
    const CTavImagePtr image = Loaded(folder.Write("rated.jpg", WithXmp(PlainJpeg(), packetWith(" xmp:Label=\"red\""))));
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Xmp/Xmp/Rating"), "5"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(image->SaveToMemory(bytes), S_OK);
    // The engine's rewrite leaves out the empty rights notice.
    EXPECT_EQ(image->VerifySaved(bytes), S_OK);
    // The same edit on the packet without its label stands for an engine that dropped it.
    const CTavImagePtr unlabelled = Loaded(folder.Write("unlabelled.jpg", WithXmp(PlainJpeg(), packetWith(""))));
    ASSERT_TRUE(unlabelled->GetMetadata()->SetValueFromText(Id("/Xmp/Xmp/Rating"), "5"));
    std::vector<uint8_t> withoutLabel;
    ASSERT_EQ(unlabelled->SaveToMemory(withoutLabel), S_OK);
    std::string lost;
    EXPECT_EQ(image->VerifySaved(withoutLabel, &lost), TAV_E_METADATA_LOSS);
    // Just the label counts as lost. The rating was edited and reads back as 5, and the empty
    // rights notice does not count.
    EXPECT_EQ(lost, "1 XMP property");
}

TEST_F(ImageFixture, ATiffWhoseMainDirectoryTheEngineRejectsIsNotReplaced)
{
    std::vector<uint8_t> tiff = Testing::EncodeTiffFixture(Testing::MakeQuadrantBitmap(32, 24), Testing::TiffLayout::Rgb8);
    // 'I' marks a little-endian TIFF, which the byte order used in the next lines depends on.
    ASSERT_EQ(tiff[0], 'I');
    // More entries than the engine accepts in one directory: it reads none of them.
    const size_t directory = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | static_cast<size_t>(tiff[7]) << 24;
    // The directory begins with its entry count. The bytes 2C 01 make it 0x012C, which is 300.
    tiff[directory] = 0x2C;
    tiff[directory + 1] = 0x01;
    const std::string original(tiff.begin(), tiff.end());
    const std::string path = folder.Write("damaged.tif", original);
    // Loading still succeeds, so the damage is first noticed when the save compares the picture
    // data.
    const CTavImagePtr image = Loaded(path);
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "x"));
    std::string reason;
    EXPECT_EQ(SaveImageInPlace(*image, false, &reason), TAV_E_METADATA_LOSS);
    EXPECT_EQ(reason, "the engine would drop the picture data; nothing was written");
    EXPECT_EQ(ReadWholeFile(path), original);
}

TEST_F(ImageFixture, CrwTakesAnEditWithoutTheValuesASaveComputesItself)
{
    const std::string path = folder.Write(
        "raw.crw", ReadWholeFile(std::string(TAGROVE_SAMPLES) + "/formats/exiv2-canon-powershot-s40.crw"));
    {
        const CTavImagePtr image = Loaded(path);
        // Computed from the F-number: the format has no place for it.
        ASSERT_FALSE(Texts(*image, "/Exif/Photo/Aperture").empty());
        // Model has a place in this format, so the edit goes through even though the computed
        // aperture cannot be stored beside it.
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Model"), "Tagrove One"));
        SaveInPlace(*image);
    }
    EXPECT_EQ(Texts(*Loaded(path), "/Exif/Image/Model"), std::vector<std::string>{"Tagrove One"});
}

TEST_F(ImageFixture, CrwRefusesATagItHasNoPlaceForAndSaysSo)
{
    const std::string original = ReadWholeFile(std::string(TAGROVE_SAMPLES) + "/formats/exiv2-canon-powershot-s40.crw");
    const std::string path = folder.Write("raw.crw", original);
    const CTavImagePtr image = Loaded(path);
    ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
    std::string reason;
    // The difference from the test above is who asked for the value. One that the user set must
    // not be dropped quietly, so the save stops and names the tag.
    EXPECT_EQ(SaveImageInPlace(*image, false, &reason), TAV_E_METADATA_NOTHELD);
    EXPECT_EQ(reason, "this image format has no place for /Exif/Image/Artist; the file was not changed");
    EXPECT_EQ(ReadWholeFile(path), original);
}

TEST_F(ImageFixture, ClearingATiffKeepsItsReducedResolutionImage)
{
    const std::vector<uint8_t> tiff =
        Testing::EncodeTiffFixture(Testing::MakeQuadrantBitmap(32, 24), Testing::TiffLayout::WithReduced);
    const std::string path = folder.Write("scan.tif", std::string(tiff.begin(), tiff.end()));
    {
        const CTavImagePtr image = Loaded(path);
        // Gives the clear something to remove; its absence is checked at the end.
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "Jane"));
        SaveInPlace(*image);
    }
    ClearInPlace(path);
    const std::string cleared = ReadWholeFile(path);
    // The file holds the full picture and a smaller one. The same number of blocks shows that the
    // clear did not take the smaller one for a disposable thumbnail.
    EXPECT_EQ(FindPictureParts(Bytes(cleared)).blocks.size(), FindPictureParts(tiff).blocks.size());
    EXPECT_EQ(MissingPicture(tiff, Bytes(cleared)), "");
    EXPECT_TRUE(Texts(*Loaded(path), "/Exif/Image/Artist").empty());
    CTavBitmap bitmap;
    // Decoding goes beyond comparing parts: the tags that describe the picture's layout have to be
    // intact as well.
    EXPECT_TRUE(DecodeTiff(Bytes(cleared), bitmap));
}

TEST_F(ImageFixture, ClearingADngKeepsWhatDevelopingItsRawDataNeedsAndNothingElse)
{
    const std::string original = ReadWholeFile(std::string(TAGROVE_SAMPLES) + "/formats/IMG_1361.dng");
    const std::string path = folder.Write("raw.dng", original);
    {
        const CTavImagePtr image = Loaded(path);
        // Written first so that the check for its removal has something to prove.
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/CameraSerialNumber"), "C0FFEE"));
        SaveInPlace(*image);
    }
    ClearInPlace(path);
    const CTavImagePtr cleared = Loaded(path);
    // Version, camera model, colour matrix, neutral point and illuminant are what a raw converter
    // needs to get the colours right, so a clear leaves them in place.
    for (const char* kept : {"/Exif/Image/DNGVersion", "/Exif/Image/UniqueCameraModel", "/Exif/Image/ColorMatrix1",
                             "/Exif/Image/AsShotNeutral", "/Exif/Image/CalibrationIlluminant1"})
        EXPECT_FALSE(Texts(*cleared, kept).empty()) << kept;
    for (const char* gone : {"/Exif/Image/CameraSerialNumber", "/Exif/Image/Make", "/Exif/Image/Model",
                             "/Exif/Photo/DateTimeOriginal", "/Exif/Gps/Latitude"})
        EXPECT_TRUE(Texts(*cleared, gone).empty()) << gone;
    // Compared with the file as it was before both saves, so neither the edit nor the clear may
    // have touched the picture.
    EXPECT_EQ(MissingPicture(Bytes(original), Bytes(ReadWholeFile(path))), "");
}

TEST_F(ImageFixture, ValuesASaveAddsItselfGiveWayWhenTheJpegSegmentIsFull)
{
    // The edit fits beside the maker note's preview, the computed aperture too would not: the
    // engine would then drop the file's largest values to make room.
    const std::string path = folder.Write(
        "full.jpg", ReadWholeFile(std::string(TAGROVE_SAMPLES) + "/makernotes/exiv2-nikon-d70.jpg"));
    // The length is tuned to this sample: with it the small edit still fits into the segment, but
    // the edit and the computed aperture together do not. A different sample would need a
    // different length.
    const std::string comment = std::string(26200, 'a');
    // Runs the exiv2 command-line tool, so it has to be installed and on the path. The outer
    // single quotes keep the shell from splitting the command or the file name.
    ASSERT_EQ(std::system(("exiv2 -M'set Exif.Photo.UserComment charset=Ascii " + comment + "' '" + path + "'").c_str()), 0);
    {
        const CTavImagePtr image = Loaded(path);
        // The loaded image has an aperture that the save could add. Without it the test would not
        // reach the case it is about.
        ASSERT_FALSE(Texts(*image, "/Exif/Photo/Aperture").empty());
        ASSERT_TRUE(image->GetMetadata()->SetValueFromText(Id("/Exif/Image/Artist"), "X"));
        SaveInPlace(*image);
    }
    const CTavImagePtr image = Loaded(path);
    EXPECT_EQ(Texts(*image, "/Exif/Image/Artist"), std::vector<std::string>{"X"});
    // The largest value is the one at risk when room is made, so it is compared in full.
    EXPECT_EQ(Texts(*image, "/Exif/Photo/UserComment"), std::vector<std::string>{comment});
}

TEST_F(ImageFixture, ClearingACrwFileSaysWhatWouldRemainAndWritesNothing)
{
    const std::string original = ReadWholeFile(std::string(TAGROVE_SAMPLES) + "/formats/exiv2-canon-powershot-s40.crw");
    const std::string path = folder.Write("raw.crw", original);
    const CTavImagePtr image = Loaded(path);
    image->ClearMetadata();
    image->SetMetadata({});
    std::string reason;
    EXPECT_EQ(SaveImageInPlace(*image, false, &reason), TAV_E_METADATA_REMAINS);
    // Each engine release writes the records of a CRW its own way.
    const int records = Exiv2::testVersion(0, 28, 0) ? 23 : 20;
    EXPECT_EQ(reason, "the clear would leave " + std::to_string(records) +
                          " Canon raw records readable; nothing was written");
    EXPECT_EQ(ReadWholeFile(path), original);
}

TEST_F(ImageFixture, ClearingEverySampleLeavesNoMetadataAndTheSamePicture)
{
    for (const char* sample : {"cameras/gps_DSCN0010.jpg", "xmp-iptc/BlueSquare.jpg", "formats/exiv2-bug922.png",
                               "formats/20110626_213900.psd", "formats/Reagan.tiff", "formats/Reagan.jp2",
                               "formats/Arbitro.tiff"}) {
        SCOPED_TRACE(sample);
        const std::string original = ReadWholeFile(std::string(TAGROVE_SAMPLES) + "/" + sample);
        // Takes the bare file name, so "formats/Reagan.tiff" becomes "Reagan.tiff" directly in the
        // scratch folder.
        const std::string path = folder.Write(std::filesystem::path(sample).filename().string(), original);
        {
            const CTavImagePtr image = Loaded(path);
            image->ClearMetadata();
            image->SetMetadata({});
            std::string reason;
            EXPECT_EQ(SaveImageInPlace(*image, false, &reason), S_OK) << reason;
        }
        const std::string cleared = ReadWholeFile(path);
        // An empty text means that no part of the original picture is missing from the cleared
        // file.
        EXPECT_EQ(MissingPicture(Bytes(original), Bytes(cleared)), "");
        EXPECT_EQ(Loaded(path)->GetMetadata()->GetEntryCount(TagFamilyIptc) +
                      Loaded(path)->GetMetadata()->GetEntryCount(TagFamilyXmp),
                  0);
    }
}

TEST_F(ImageFixture, APictureThatChangesOrGoesIsNamedWhateverTheFormat)
{
    const auto png = [](const CTavBitmap& bitmap) { return Testing::EncodePngFixture(bitmap, Testing::PngLayout::Rgb8); };
    const auto tiff = [](const CTavBitmap& bitmap) {
        return Testing::EncodeTiffFixture(bitmap, Testing::TiffLayout::Tiled);
    };
    const auto jpeg = [](const CTavBitmap& bitmap) {
        std::vector<uint8_t> bytes;
        EncodeJpeg(bitmap, 90, bytes);
        return bytes;
    };
    const CTavBitmap picture = Testing::MakeQuadrantBitmap(32, 32);
    const CTavBitmap other = Testing::MakeGradientBitmap(32, 32);
    using Encoder = std::function<std::vector<uint8_t>(const CTavBitmap&)>;
    // Each lambda has its own type, so std::function is what lets the three share one list. The
    // same steps then run for PNG, tiled TIFF and JPEG.
    for (const Encoder& encode : std::vector<Encoder>{png, tiff, jpeg}) {
        const std::vector<uint8_t> original = encode(picture);
        EXPECT_EQ(MissingPicture(original, original), "");
        // The other picture has the same size and encoding, so the difference has to be found in
        // the picture's content and not in its dimensions.
        EXPECT_EQ(MissingPicture(original, encode(other)), "the picture data");
        // If no blocks were found, comparing the original with itself above would succeed without
        // having compared anything.
        EXPECT_FALSE(FindPictureParts(original).blocks.empty());
    }
}
