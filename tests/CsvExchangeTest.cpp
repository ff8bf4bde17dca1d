/*
 * Checks the text form in which metadata leaves a container and comes back into it. A typical test
 * builds a container with Loaded, applies import text to it, and then reads the entries back with
 * States, Occurrences or Text. Where the outcome per record matters, a TavImportReport gives the
 * counts of applied and unchanged records and the reasons for skipped ones. Round trips feed the
 * export straight into the import, so the two must agree on quoting and line breaks. The
 * ReadWholeFile tests cover the step that brings the bytes into memory, using files that TempFile
 * deletes again.
 */
#include "ExchangeFixture.h"

#include "exchange/CsvExchange.h"
#include "exchange/ExchangeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace TAVLib;
using namespace TAVLib::ExchangeTest;

namespace {

// Has to equal the export of a null container byte for byte, CRLF included. On import the line has
// no effect, so test files can start with it.
constexpr const char* kHeader = "ExifExport ver = 2.0; program = Tagrove; ProgramVersion = 2.0; Firm = Corvane.\r\n";

using CsvExport = ExchangeFixture;
using CsvImport = ExchangeFixture;
using CsvRoundTrip = ExchangeFixture;

// Statuses come in container order and cover entries of every tag, so an expected list must also
// count entries the import did not address.
std::vector<uint32_t> StatusesOf(const CTavMetadata& metadata)
{
    std::vector<uint32_t> statuses;
    for (const EntryState& state : States(metadata))
        statuses.push_back(state.status);
    return statuses;
}

// An empty list gives the header alone, which is the input for "the file does not mention this
// tag". Keywords go between the quotes as they are, without escaping.
std::string KeywordLines(const std::vector<const char*>& keywords)
{
    std::string lines = kHeader;
    for (const char* keyword : keywords)
        lines += std::string("\"/Iptc/Application/Keywords\", \"") + keyword + "\"\r\n";
    return lines;
}

// A file of the test's own in the test's temporary folder, removed afterwards.
class TempFile {
public:
    TempFile(const char* name, const std::string& bytes) : m_path(std::filesystem::path(testing::TempDir()) / name)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test reads it. Binary mode keeps "\r\n" and other bytes exactly as
        // given.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

} // namespace

TEST_F(CsvExport, OfASmallContainerIsTheGoldenFile)
{
    // The whole text is compared, so a change to the header, the quoting or the order of records
    // needs a matching change in the golden file.
    EXPECT_EQ(BuildCsvExport(GoldenContainer().Get()), ReadTestData("export-golden.txt"));
}

TEST_F(CsvExport, WithoutAContainerIsTheHeaderAlone) { EXPECT_EQ(BuildCsvExport(nullptr), kHeader); }

// Every record is its entry's own text: nothing is applied, so no value is rewritten.
TEST_F(CsvRoundTrip, LeavesEveryEntryAsReadWhenNothingWasEdited)
{
    const CTavMetadataPtr image = GoldenContainer();
    // Taken before the import, because ApplyCsvImport works on the container in place.
    const std::vector<EntryState> before = States(*image);
    TavImportReport report;

    ASSERT_TRUE(ApplyCsvImport(*image, BuildCsvExport(image.Get()), &report));

    EXPECT_EQ(States(*image), before);
    EXPECT_EQ(report.applied, 0);
    EXPECT_EQ(report.removed, 0);
    // The XMP record among them.
    EXPECT_EQ(report.unchanged, 5);
}

TEST_F(CsvImport, ReadsEachLineAsPathThenValue)
{
    struct Case {
        const char* line;
        const char* artist;
    };
    // The first comma ends the path; later commas belong to the value. One quote is stripped from
    // each end and inner quotes are not unescaped, so """quoted" and spaced  "" keeps two quotes
    // in front and one behind. Blanks are trimmed only outside quotes. A missing value sets an
    // empty text. Paths are case-sensitive, and a line that names no known entry leaves "old" in
    // place.
    const Case cases[] = {
        {"\"/Exif/Image/Artist\", \"a, b, c\"", "a, b, c"},
        {"\"/Exif/Image/Artist\", \"Caf\xC3\xA9\"", "Caf\xC3\xA9"},
        {"\"/Exif/Image/Artist\", \"\"\"quoted\" and spaced  \"\"", "\"\"quoted\" and spaced  \""},
        {"\"/Exif/Image/Artist\", \"  padded  \"", "  padded  "},
        {"  /Exif/Image/Artist  ,   plain  ", "plain"},
        {"\"/Exif/Image/Artist\"", ""},
        {"\"/Exif/Image/Artist\",", ""},
        {"\"/Exif/Image/Artist\", \"\xFF\xFE bad UTF-8\"", "\xFF\xFE bad UTF-8"},
        {"\xEF\xBB\xBF\"/Exif/Image/Artist\", \"after a byte order mark\"", "after a byte order mark"},
        {"ExifExport ver = 2.0; program = Tagrove; ProgramVersion = 2.0; Firm = Corvane.", "old"},
        {"\"/File/Main/FileName\", \"x.jpg\"", "old"},
        {"\"/Exif/Image\", \"group\"", "old"},
        {"\"/Exif/Image/Nothing\", \"unknown\"", "old"},
        {"\"/exif/image/Artist\", \"case\"", "old"},
        {", \"/Exif/Image/Artist\"", "old"},
    };
    for (const Case& c : cases) {
        const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}});

        // The import succeeds even when its only line is ignored; a skipped line is not a failure.
        ASSERT_TRUE(ApplyCsvImport(*image, std::string(c.line) + "\r\n")) << c.line;

        // Comparing the whole list also proves that the existing occurrence was set and no second
        // one was added.
        EXPECT_EQ(Occurrences(*image, kArtist), std::vector<std::string>{c.artist}) << c.line;
    }
}

// Saving would not write them; the report says so instead of counting them as applied.
TEST_F(CsvImport, SkipsReadOnlyInternalUnknownAndUnparsableRecordsAndSaysWhy)
{
    const CTavMetadataPtr image = Loaded({{kSamplesPerPixel, Short(3)}});
    TavImportReport report;

    // The last record has no line end and must still be read.
    ASSERT_TRUE(ApplyCsvImport(*image,
                               "\"/Exif/Image/SamplesPerPixel\", \"4\"\r\n\"/Exif/Image/StripOffsets\", \"7\"\r\n"
                               "\"/Exif/Image/NoSuchTag\", \"1\"\r\n\"/Exif/Image/Orientation\", \"x\"",
                               &report));

    // One entry remains: skipped records for tags the container lacks must not create empty
    // entries.
    EXPECT_EQ(States(*image), (std::vector<EntryState>{{kSamplesPerPixel, "3", EntryAsRead}}));
    ASSERT_EQ(report.skipped.size(), 4u);
    // Skips are listed in file order. StripOffsets is not in this container, so its reason comes
    // from the tag and not from an entry.
    EXPECT_EQ(report.skipped[0].reason, kSkipReadOnly);
    EXPECT_EQ(report.skipped[1].reason, kSkipReadOnly);
    EXPECT_EQ(report.skipped[2].reason, kSkipUnknownTag);
    EXPECT_EQ(report.skipped[3].path, "/Exif/Image/Orientation");
    EXPECT_EQ(report.skipped[3].reason, kSkipUnparsable);
    EXPECT_EQ(report.applied, 0);
}

TEST_F(CsvRoundTrip, KeepsAValueWithALineBreakOneRecordAndTheValueAsStored)
{
    // The second line of the value looks like a record of its own. If the export wrote the break
    // as it is, the import would read "/Iptc/Application/City, two" as a City record. Written as a
    // space, the value stays one record, and the import recognises it as the unedited value.
    const CTavMetadataPtr image = Loaded({{kArtist, Ascii("one\r\n/Iptc/Application/City, two")}});

    ASSERT_TRUE(ApplyCsvImport(*image, BuildCsvExport(image.Get())));

    EXPECT_EQ(States(*image),
              (std::vector<EntryState>{{kArtist, "one\r\n/Iptc/Application/City, two", EntryAsRead}}));
}

TEST_F(CsvImport, TakesAnyLineEndAndSkipsEmptyLines)
{
    // CRLF, LF and lone CR, each with or without a final line end. The second and third files also
    // hold empty lines, which must not become records.
    const std::string files[] = {
        "\"/Exif/Image/Artist\", \"a\"\r\n\"/Exif/Image/Model\", \"m\"\r\n",
        "\"/Exif/Image/Artist\", \"a\"\n\n\"/Exif/Image/Model\", \"m\"",
        "\r\n\"/Exif/Image/Artist\", \"a\"\r\r\"/Exif/Image/Model\", \"m\"\r",
    };
    for (const std::string& file : files) {
        const CTavMetadataPtr image = Loaded({});

        ASSERT_TRUE(ApplyCsvImport(*image, file));

        EXPECT_EQ(States(*image), (std::vector<EntryState>{{kArtist, "a", EntryChanged}, {kModel, "m", EntryChanged}}))
            << file;
    }
}

TEST_F(CsvImport, RepeatedLinesSetTheOccurrencesInFileOrder)
{
    // The statuses cover the whole container, City included, while the keywords list only the
    // Keywords occurrences.
    struct Case {
        std::vector<const char*> file;
        std::vector<std::string> keywords;
        std::vector<uint32_t> statuses;
    };
    // An occurrence beyond the file's lines is emptied: saving then erases it from the image.
    // A line with the occurrence's own text leaves it as read.
    constexpr uint32_t kRead = EntryAsRead, kChanged = EntryChanged;
    const Case cases[] = {
        {{"x", "y", "z"}, {"x", "y", "z"}, {kChanged, kRead, kChanged, kChanged}},
        {{"x", "y"}, {"x", "y", "<none>"}, {kChanged, kRead, kChanged, kChanged}},
        {{"x", "y", "z", "w"}, {"x", "y", "z", "w"}, {kChanged, kRead, kChanged, kChanged, kChanged}},
        {{"a", "y", "c"}, {"a", "y", "c"}, {kRead, kRead, kChanged, kRead}},
        {{}, {"a", "b", "c"}, {kRead, kRead, kRead, kRead}},
    };
    for (const Case& c : cases) {
        // City sits between the keywords so that occurrences have to be counted per tag and not by
        // position in the container.
        const CTavMetadataPtr image =
            Loaded({{kKeywords, Ascii("a")}, {kCity, Ascii("Paris")}, {kKeywords, Ascii("b")}, {kKeywords, Ascii("c")}});

        ASSERT_TRUE(ApplyCsvImport(*image, KeywordLines(c.file)));

        EXPECT_EQ(Occurrences(*image, kKeywords), c.keywords) << c.file.size();
        EXPECT_EQ(StatusesOf(*image), c.statuses) << c.file.size();
        EXPECT_EQ(Text(image->GetValue(kCity)), "Paris");
    }
}

TEST_F(CsvImport, RefusesBytesThatAreNotText)
{
    const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}});

    // The explicit length 14 is needed: without it the string would end at the first zero byte and
    // hold just a quote. Every second byte is zero, as in UTF-16 text.
    EXPECT_FALSE(ApplyCsvImport(*image, std::string("\"\0/\0E\0x\0i\0f\0/\0", 14)));

    EXPECT_EQ(States(*image), (std::vector<EntryState>{{kArtist, "old", EntryAsRead}}));
}

TEST_F(CsvImport, ReadsEveryLineOfAFileLargerThanItsReadBlocksWhole)
{
    // Lines of 53 bytes: the 4096-byte block boundaries fall inside lines.
    std::vector<std::string> keywords;
    std::string file = kHeader;
    for (int i = 0; i < 300; ++i) {
        // Starting at 1000 keeps each number at four digits, so every line has the same length.
        keywords.push_back("keyword number " + std::to_string(1000 + i));
        file += "\"/Iptc/Application/Keywords\", \"" + keywords.back() + "\"\r\n";
    }
    // 300 lines of 53 bytes are 15900 bytes, more than three blocks of 4096 (12288).
    ASSERT_GT(file.size(), 3 * 4096u);
    const TempFile temp("csv-import-blocks.txt", file);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(temp.Path(), bytes));
    // Checked before the import so that a reading error is not mistaken for a parsing error.
    ASSERT_EQ(bytes, file);
    const CTavMetadataPtr image = Loaded({});

    ASSERT_TRUE(ApplyCsvImport(*image, bytes));

    EXPECT_EQ(Occurrences(*image, kKeywords), keywords);
}

TEST(ExchangeFile, UnreadablePathsAreReportedAndEmptyFilesReadEmpty)
{
    std::string bytes = "untouched";
    EXPECT_FALSE(ReadWholeFile(testing::TempDir() + "/no-such-exchange-file.txt", bytes));
    // A directory is refused like a missing file, and neither failure touches the caller's string.
    EXPECT_FALSE(ReadWholeFile(testing::TempDir(), bytes));
    EXPECT_EQ(bytes, "untouched");

    const TempFile empty("empty-exchange-file.txt", "");
    // An empty file is a success and replaces the old content with nothing.
    EXPECT_TRUE(ReadWholeFile(empty.Path(), bytes));
    EXPECT_EQ(bytes, "");
}

// Each record once looked its occurrence up from the start of the list (quadratic in the
// number of keywords); all of them must still land in file order, the existing ones first.
TEST_F(CsvImport, ManyRepeatedLinesSetAndAppendOccurrencesInOrder)
{
    const CTavMetadataPtr image = Loaded({{kKeywords, Ascii("k0")}, {kCity, Ascii("Paris")}, {kKeywords, Ascii("old")}});
    std::vector<std::string> keywords;
    std::string file = kHeader;
    for (int i = 0; i < 5000; ++i) {
        keywords.push_back("k" + std::to_string(i));
        file += "\"/Iptc/Application/Keywords\", \"" + keywords.back() + "\"\r\n";
    }
    TavImportReport report;

    ASSERT_TRUE(ApplyCsvImport(*image, file, &report));

    EXPECT_EQ(Occurrences(*image, kKeywords), keywords);
    // The first line repeats "k0" and counts as unchanged. The second turns "old" into "k1", and
    // the other 4998 are appended, which gives 4999 applied.
    EXPECT_EQ(report.unchanged, 1);
    EXPECT_EQ(report.applied, 4999);
    EXPECT_EQ(Text(image->GetValue(kCity)), "Paris");
}

TEST_F(CsvExport, LineBreaksInsideAValueBecomeSpacesSoOneValueStaysOneRecord)
{
    // "\r\n" counts as one break and becomes one space, as do the lone "\r" and "\n".
    const CTavMetadataPtr image = Loaded({{kModel, Ascii("one\r\ntwo\rthree\nfour")}, {kObjectName, Ascii("plain")}});
    std::vector<std::string> flattened;
    const std::string csv = BuildCsvExport(image.Get(), &flattened);
    EXPECT_NE(csv.find("\"/Exif/Image/Model\", \"one two three four\"\r\n"), std::string::npos) << csv;
    // A path is listed once however many breaks its value had, and values without breaks are not
    // listed.
    EXPECT_EQ(flattened, std::vector<std::string>{"/Exif/Image/Model"});
}

// The record is compared with the value in the form the export wrote it, so the line breaks stay.
TEST_F(CsvImport, AnUneditedValueWithLineBreaksKeepsThemAndAnEditedOneIsApplied)
{
    const char* const stored = "one\r\ntwo\rthree\nfour";
    const struct {
        std::string line;
        const char* model;
        int32_t applied;
    } cases[] = {
        {"\"/Exif/Image/Model\", \"one two three four\"\r\n", stored, 0},
        {"\"/Exif/Image/Model\", \"one two three five\"\r\n", "one two three five", 1},
    };
    for (const auto& c : cases) {
        // "one two three four" equals the exported form of the stored text, so the breaks survive.
        // With "five" the record differs and replaces the whole value, spaces included.
        const CTavMetadataPtr image = Loaded({{kModel, Ascii(stored)}});
        TavImportReport report;

        ASSERT_TRUE(ApplyCsvImport(*image, c.line, &report));

        EXPECT_EQ(Text(image->GetValue(kModel)), c.model);
        EXPECT_EQ(report.applied, c.applied);
    }
}

// Only a value that would be written is held to the limit.
TEST_F(CsvImport, AValueBeyondTheLimitIsSkippedOnlyWhenItWouldBeWritten)
{
    const std::string large(kMaxExchangeValueSize + 1, 'x');
    const CTavMetadataPtr image = Loaded({{kModel, Ascii(large.c_str())}, {kArtist, Ascii("old")}});
    // The export repeats the oversized Model value unedited; the added record is just as large but
    // addresses a read-only tag.
    const std::string file = BuildCsvExport(image.Get()) + "\"/Exif/Image/SamplesPerPixel\", \"" + large + "\"\r\n";
    TavImportReport unchanged;

    ASSERT_TRUE(ApplyCsvImport(*image, file, &unchanged));

    EXPECT_EQ(unchanged.applied, 0);
    EXPECT_EQ(unchanged.unchanged, 2);
    ASSERT_EQ(unchanged.skipped.size(), 1u);
    // Read-only is reported in preference to the size.
    EXPECT_EQ(unchanged.skipped[0].reason, kSkipReadOnly);

    TavImportReport edited;
    // The container can be reused because the first import changed nothing. The Artist record
    // follows the oversized one and must still be applied.
    ASSERT_TRUE(ApplyCsvImport(*image, "\"/Exif/Image/Model\", \"y" + large + "\"\r\n\"/Exif/Image/Artist\", \"new\"", &edited));

    EXPECT_EQ(edited.applied, 1);
    ASSERT_EQ(edited.skipped.size(), 1u);
    EXPECT_EQ(edited.skipped[0].path, "/Exif/Image/Model");
    EXPECT_EQ(edited.skipped[0].reason, kSkipTooLarge);
    EXPECT_EQ(Text(image->GetValue(kModel)), large);
    EXPECT_EQ(Text(image->GetValue(kArtist)), "new");
}

TEST(ExchangeFile, ReadingStopsJustBeyondTheLimit)
{
    const TempFile temp("exchange-limit.txt", std::string(100, 'x'));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(temp.Path(), bytes, 100));
    EXPECT_EQ(bytes.size(), 100u);
    ASSERT_TRUE(ReadWholeFile(temp.Path(), bytes, 40));
    // One byte more than the limit is returned, so a caller can tell "too large" from "exactly at
    // the limit" by the size. The call itself still succeeds.
    EXPECT_EQ(bytes.size(), 41u);
}

