#include "DateTestSupport.h"
#include "ScratchFolder.h"
#include "XmlWellFormed.h"

#include "exchange/CsvExchange.h"
#include "exchange/XmlExchange.h"
#include "image/TavImage.h"
#include "image/SaveInPlace.h"
#include "registry/TagsRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>

using namespace TAVLib;

namespace {

using BuildExport = std::function<std::string(const CTavMetadata*)>;
using ApplyImport = std::function<bool(CTavMetadata&, std::string_view)>;

// Records that a rewrite changes by design: the file facts; offsets (of strips, tiles, previews),
// which the writer recomputes;
// the TIFF copies of the XMP and IPTC blocks, which it regenerates from those; the compression
// tag it adds when it stores the thumbnail again; the TIFF layout tag it leaves out of JPEGs; the
// UTF-8 declaration that IPTC text beyond ASCII gets when the IPTC is written (the text itself
// reads the same, undeclared Latin-1 before and declared UTF-8 after).
// The engine leaves empty XMP properties out when it writes the packet.
bool ChangesWithEveryWrite(const std::string& record)
{
    if (record.starts_with("\"/Xmp/") && record.ends_with(", \"\"\r\n"))
        return true;
    for (const char* path : {"\"/File/", ">/File/", "Offset<", "Offset\"", "Offsets<", "Offsets\"",
                             "/Nikon3MN/Preview<", "/Nikon3MN/Preview\"", "Preview/JPEGInterchangeFormat<",
                             "Preview/JPEGInterchangeFormat\"", "/Exif/Image/XMLPacket", "/Exif/Image/IPTC-NAA",
                             "/Exif/Thumbnail/Compression", "/Exif/Image/PhotometricInterpretation",
                             "/Iptc/Envelope/CodedCharacterSet"}) {
        if (record.find(path) != std::string::npos)
            return true;
    }
    return false;
}

// The records of an export in a comparable order: by tag path, keeping the order of repeated
// EXIF and IPTC tags; XMP wholly sorted, as the engine serialises its packet afresh.
std::string Comparable(const std::string& exported)
{
    const bool xml = exported.starts_with("<?xml");
    const std::string open = xml ? "<Property>" : "\"";
    const std::string close = xml ? "</Property>" : "\r\n";
    std::vector<std::string> records;
    for (size_t start = exported.find(open); start != std::string::npos; start = exported.find(open, start)) {
        const size_t end = exported.find(close, start);
        const size_t stop = end == std::string::npos ? exported.size() : end + close.size();
        const std::string record = exported.substr(start, stop - start);
        start = stop;
        if (!ChangesWithEveryWrite(record))
            records.push_back(record);
    }
    const auto key = [](const std::string& record) {
        const size_t at = record.find('/');
        const std::string path = record.substr(at, record.find_first_of("<\"", at) - at);
        return path.starts_with("/Xmp/") ? record : path;
    };
    std::stable_sort(records.begin(), records.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    std::string joined;
    for (const std::string& record : records)
        joined += record + "\n";
    return joined;
}

CTavImagePtr Loaded(const std::string& path)
{
    CTavImagePtr image = OpenImage(path);
    return image && Succeeded(image->Load()) ? image : CTavImagePtr();
}

// Export, import into a fresh copy of the original, write it, export again: the two must agree.
// Returns false when the format cannot be written at all.
bool RoundTrip(const std::string& original, const std::string& copy, const BuildExport& build,
               const ApplyImport& apply, std::string& before, std::string& after)
{
    const CTavImagePtr source = Loaded(original);
    if (!source)
        return false;
    // What every save adds to GPS data.
    source->AddGpsDefaults();
    before = Comparable(build(source->GetMetadata().Get()));
    std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing);
    const CTavImagePtr target = Loaded(copy);
    if (!target || !apply(*target->GetMetadata(), build(source->GetMetadata().Get())))
        return false;
    if (Failed(SaveImageInPlace(*target, false)))
        return false;
    const CTavImagePtr reread = Loaded(copy);
    if (!reread)
        return false;
    after = Comparable(build(reread->GetMetadata().Get()));
    return true;
}

class SampleRoundTrip : public ::testing::Test {
protected:
    void Check(const BuildExport& build, const ApplyImport& apply)
    {
        const std::filesystem::path samples = TAGROVE_SAMPLES;
        ASSERT_TRUE(std::filesystem::is_directory(samples)) << "the samples belong to the repository: " << samples;
        CTagsRegistryServer registry;
        BuildTagRegistry(registry);
        ScratchFolder folder;
        int written = 0;
        for (const char* kind : {"cameras", "makernotes", "xmp-iptc", "formats"}) {
            for (const auto& file : std::filesystem::directory_iterator(samples / kind)) {
                std::string before, after;
                const std::string copy = folder.Path() + "/" + file.path().filename().string();
                if (!RoundTrip(file.path().string(), copy, build, apply, before, after))
                    continue;
                ++written;
                EXPECT_EQ(before, after) << file.path();
            }
        }
        EXPECT_GT(written, 20);
    }
};

} // namespace

TEST_F(SampleRoundTrip, XmlExportSurvivesImportIntoTheOriginal)
{
    Check([](const CTavMetadata* m) { return BuildXmlExport(m); },
          [](CTavMetadata& m, std::string_view bytes) { return ApplyXmlImport(m, bytes); });
}

TEST_F(SampleRoundTrip, CsvExportSurvivesImportIntoTheOriginal)
{
    Check([](const CTavMetadata* m) { return BuildCsvExport(m); },
          [](CTavMetadata& m, std::string_view bytes) { return ApplyCsvImport(m, bytes); });
}

// An exchange file made where dates read "30.05.2008" must be read where they read "05/30/2008".
TEST(ExchangeFiles, ReadTheSameWhateverTheLocaleTheyWereWrittenIn)
{
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    const CTavImagePtr image = Loaded(std::string(TAGROVE_SAMPLES) + "/cameras/Canon_40D.jpg");
    ASSERT_TRUE(image);
    CTavMetadata& metadata = *image->GetMetadata();
    metadata.SetValueFromText(registry.GetTagId("/Iptc/Application/DateCreated"), "2008:05:30");
    metadata.SetValueFromText(registry.GetTagId("/Iptc/Application/TimeCreated"), "15:56:01");
    std::string xml, csv;
    {
        const ScopedTimeLocale german("de_DE.UTF-8");
        if (!german.Taken())
            GTEST_SKIP() << "no de_DE.UTF-8 locale (tools/install-deps.sh makes it)";
        xml = BuildXmlExport(&metadata);
        csv = BuildCsvExport(&metadata);
    }
    const ScopedTimeLocale plain;
    EXPECT_EQ(xml, BuildXmlExport(&metadata));
    EXPECT_EQ(csv, BuildCsvExport(&metadata));
    EXPECT_NE(csv.find("\"/Exif/Photo/DateTimeOriginal\", \"2008:05:30 15:56:01\""), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"/Iptc/Application/DateCreated\", \"2008:05:30\""), std::string::npos) << csv;
    CTavMetadata imported;
    EXPECT_TRUE(ApplyCsvImport(imported, csv));
    EXPECT_NE(BuildCsvExport(&imported).find("2008:05:30 15:56:01"), std::string::npos);
}

// The text forms round some values (GPS times, altitudes, maker-note fractions) and CSV writes
// line breaks as spaces: an unedited record must leave the value as stored instead of replacing it
// with its export text. Every export is well-formed and imports through the file-level entry points
// without refusal.
TEST(SampleImport, EveryExportIsWellFormedAndAnUneditedOneChangesNothing)
{
    const std::filesystem::path samples = TAGROVE_SAMPLES;
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    ScratchFolder folder;
    int records = 0;
    for (const char* kind : {"cameras", "makernotes", "xmp-iptc", "formats", "bad"}) {
        for (const auto& file : std::filesystem::directory_iterator(samples / kind)) {
            const CTavImagePtr image = Loaded(file.path().string());
            if (!image)
                continue;
            const std::string xmlFile = folder.Path() + "/" + file.path().filename().string() + ".xml";
            const std::string csvFile = folder.Path() + "/" + file.path().filename().string() + ".txt";
            ASSERT_EQ(image->ExportXml(xmlFile), S_OK);
            ASSERT_EQ(image->ExportCsv(csvFile), S_OK);
            EXPECT_EQ(XmllintErrors(folder, ReadWholeFile(xmlFile)), "") << file.path();
            for (const std::string& exported : {xmlFile, csvFile}) {
                bool understood = false;
                TavImportReport report;
                const TavResult result = exported == xmlFile ? image->ImportXml(exported, &understood, &report)
                                                             : image->ImportCsv(exported, &understood, &report);
                EXPECT_EQ(result, S_OK) << exported;
                EXPECT_TRUE(understood) << exported << ": " << report.unreadable;
                EXPECT_EQ(report.applied, 0) << exported;
                EXPECT_EQ(report.removed, 0) << exported;
                for (const TavSkippedRecord& skipped : report.skipped)
                    EXPECT_NE(skipped.reason, kSkipTooLarge) << exported << " " << skipped.path;
                records += report.unchanged;
            }
        }
    }
    EXPECT_GT(records, 3000);
}
