/*
 * Tests both directions of the XML exchange: BuildXmlExport turns a metadata container into text,
 * and ApplyXmlImport applies such text to a container and can fill in a report. Import tests build
 * a file from small string helpers, load a container with known entries, apply the file and
 * compare the resulting entries, including their status. Two levels of failure are kept apart
 * throughout: a document that is not well-formed is refused as a whole and changes nothing, while
 * an unusable record is skipped and the others are still applied. Repeated tags are matched by
 * their position in the file, which the last tests pin down.
 */
#include "ExchangeFixture.h"
#include "XmlWellFormed.h"

#include "exchange/XmlExchange.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace TAVLib;
using namespace TAVLib::ExchangeTest;

namespace {

// The defaults make a record with valid type and count, so a test spells out only what it is
// about. Any text may be null, even the path.
struct PropertyTexts {
    const char* path;
    const char* type = "ascii";
    const char* count = "1";
    const char* value = nullptr;
};

// One Property element; a null text leaves its element out.
std::string PropertyXml(const PropertyTexts& texts)
{
    // Texts go in without escaping, which lets the tests place markup, broken entities or invalid
    // bytes in a value. A caller who wants a literal '&' has to write the entity.
    std::string xml = "<Property>";
    const std::pair<const char*, const char*> fields[] = {
        {"tag", texts.path}, {"type", texts.type}, {"count", texts.count}, {"Value", texts.value}};
    // Null and empty differ here: an empty text still produces its element, such as <type></type>,
    // whereas null omits it.
    for (const auto& [name, text] : fields) {
        if (text)
            xml += std::string("<") + name + ">" + text + "</" + name + ">";
    }
    return xml + "</Property>";
}

// Everything stands on one line, so a line break has to come from the section texts; the test for
// line numbers depends on that.
std::string ExportFile(const std::string& exifInfo, const std::string& iptcInfo)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><ExifExport><FileInfo/><ExifInfo>" + exifInfo +
           "</ExifInfo><IptcInfo>" + iptcInfo + "</IptcInfo></ExifExport>";
}

std::string KeywordsXml(const std::vector<const char*>& keywords)
{
    std::string xml;
    for (const char* keyword : keywords)
        xml += PropertyXml({"/Iptc/Application/Keywords", "ascii", "1", keyword});
    return xml;
}

using XmlExport = ExchangeFixture;
using XmlImport = ExchangeFixture;
using XmlRoundTrip = ExchangeFixture;

} // namespace

TEST_F(XmlExport, OfASmallContainerIsTheGoldenFile)
{
    // The comparison is byte for byte, so indentation, attribute order and line ends are part of
    // what is fixed.
    EXPECT_EQ(BuildXmlExport(GoldenContainer().Get()), ReadTestData("export-golden.xml"));
}

TEST_F(XmlExport, WithoutAContainerHasThreeEmptySections)
{
    // A null container is valid input and gives the same frame with empty sections. Line ends are
    // CR LF.
    EXPECT_EQ(BuildXmlExport(nullptr),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<ExifExport ver=\"2.0\" program=\"Tagrove\" ProgramVersion=\"2.0\" Firm=\"Corvane\">\r\n"
              "    <FileInfo />\r\n"
              "    <ExifInfo />\r\n"
              "    <IptcInfo />\r\n"
              "</ExifExport>\r\n");
}

// Every record is its entry's own text: nothing is applied, so no value is rewritten. File
// facts, read-only, internal and XMP entries are not taken from the file; the empty Orientation
// was written without a Value and does not parse from empty text.
TEST_F(XmlRoundTrip, LeavesEveryEntryAsReadWhenNothingWasEdited)
{
    const CTavMetadataPtr image = GoldenContainer();
    // Taken before the import, since the container is changed in place.
    const std::vector<EntryState> before = States(*image);
    TavImportReport report;

    ASSERT_TRUE(ApplyXmlImport(*image, BuildXmlExport(image.Get()), &report));

    EXPECT_EQ(States(*image), before);
    EXPECT_EQ(report.applied, 0);
    EXPECT_EQ(report.removed, 0);
    // A record whose text equals the entry's counts as unchanged, not as applied, and this is what
    // keeps the entry's status as read.
    EXPECT_EQ(report.unchanged, 4);
}

TEST_F(XmlRoundTrip, GivesBackValueTextsExactly)
{
    // Each text is one that plain XML would alter or refuse. A parser turns CR LF and a lone CR
    // into LF, "]]>" may not stand in text, and control bytes or invalid UTF-8 cannot be written
    // at all. The text with \x41 in it already looks like an escape but must come back as those
    // four characters, not as "A".
    const char* const texts[] = {
        "Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC",
        "a&b<c>\"d' ]]>",
        "line one\r\nline two\rthree\nfour",
        "   ",
        "\t",
        "  padded  ",
        "tab\there",
        "\xFF\xFE not UTF-8 \x80",
        "",
        "control \x01\x1F\x7F and Latin-1 Jos\xE9",
        "back\\slash \\x41 \\\\",
        "not characters \xEF\xBF\xBE\xEF\xBF\xBF",
        "cut UTF-8 \xC3",
    };
    ScratchFolder folder;
    for (const char* text : texts) {
        const CTavMetadataPtr source = Loaded({{kArtist, Ascii(text)}});
        // The old value differs from all the texts, the empty one included, so EntryChanged is
        // expected throughout. An empty text is therefore a value that gets set, not a removal.
        const CTavMetadataPtr target = Loaded({{kArtist, Ascii("old")}});
        const std::string exported = BuildXmlExport(source.Get());

        // xmllint judges the export independently; a round trip alone would also pass if export
        // and import shared the same mistake.
        EXPECT_EQ(XmllintErrors(folder, exported), "") << text;
        ASSERT_TRUE(ApplyXmlImport(*target, exported)) << text;

        EXPECT_EQ(States(*target), (std::vector<EntryState>{{kArtist, text, EntryChanged}})) << text;
    }
}

// Such values are escaped; every other value, backslashes included, is written as it is.
TEST_F(XmlExport, WritesBytesXmlCannotCarryInTheDocumentedEscapedForm)
{
    // The second value contains a lone byte E9, which is not UTF-8, so the whole value is escaped
    // and its backslash doubled to keep it distinct from an escape. The third is valid UTF-8, so
    // its backslash stays single and there is no attribute.
    const struct {
        const char* value;
        const char* element;
    } cases[] = {
        {"COOLPIX\x01", "<Value escaped=\"true\">COOLPIX\\x01</Value>"},
        {"Jos\xE9 C:\\photos", "<Value escaped=\"true\">Jos\\xE9 C:\\\\photos</Value>"},
        {"C:\\photos Jos\xC3\xA9", "<Value>C:\\photos Jos\xC3\xA9</Value>"},
    };
    for (const auto& c : cases) {
        const std::string exported = BuildXmlExport(Loaded({{kArtist, Ascii(c.value)}}).Get());
        EXPECT_NE(exported.find(c.element), std::string::npos) << exported;
    }
}

TEST_F(XmlImport, AMalformedEscapeSkipsItsRecordOnly)
{
    const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}, {kModel, Ascii("cam")}});
    // The first record is written out by hand because PropertyXml cannot add the escaped
    // attribute. In an escaped value \q is no known escape, so Artist keeps "old" while the
    // following Model record is still applied.
    const std::string file =
        ExportFile("<Property><tag>/Exif/Image/Artist</tag><type>ascii</type><count>1</count>"
                   "<Value escaped=\"true\">bad \\q</Value></Property>" +
                       PropertyXml({"/Exif/Image/Model", "ascii", "1", "new"}),
                   "");
    TavImportReport report;

    ASSERT_TRUE(ApplyXmlImport(*image, file, &report));

    EXPECT_EQ(States(*image), (std::vector<EntryState>{{kArtist, "old", EntryAsRead}, {kModel, "new", EntryChanged}}));
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].reason, kSkipBadEscape);
}

TEST_F(XmlImport, RecordsOfReadOnlyInternalOrUnknownTagsAreSkippedAndTheRestApplied)
{
    const CTavMetadataPtr image = Loaded({{kSamplesPerPixel, Short(3)}, {kStripOffsets, MakeTav<CTavVarLong>(1, 100u)}});
    // All records but the last fail for a reason of their own: a tag that may not be set, a path
    // that names a group or nothing, a value that is no number, or no tag at all. The last path is
    // padded with line breaks and still resolves, so the white space around it is ignored.
    const std::string file = ExportFile(PropertyXml({"/Exif/Image/SamplesPerPixel", "ushort", "1", "4"}) +
                                            PropertyXml({"/Exif/Image/StripOffsets", "ulong", "1", "7"}) +
                                            PropertyXml({"/File/Main/FileName", "ascii", "1", "x.jpg"}) +
                                            PropertyXml({"/Exif/Image", "ascii", "1", "group"}) +
                                            PropertyXml({"/Exif/Image/Nothing", "ascii", "1", "unknown"}) +
                                            PropertyXml({"/Exif/Image/Orientation", "ushort", "1", "many"}) +
                                            PropertyXml({nullptr, "ascii", "1", "no tag"}) +
                                            PropertyXml({"\n  /Exif/Image/Model\n", "ascii", "1", "applied"}),
                                        "");

    ASSERT_TRUE(ApplyXmlImport(*image, file));

    // Model was not in the container, so a usable record adds its entry. Orientation was absent as
    // well and stays absent, because "many" could not be parsed.
    EXPECT_EQ(States(*image), (std::vector<EntryState>{{kSamplesPerPixel, "3", EntryAsRead},
                                                       {kStripOffsets, "100", EntryAsRead},
                                                       {kModel, "applied", EntryChanged}}));
}

TEST_F(XmlImport, TypeAndCountMustBeWellFormedButDoNotDecideTheKind)
{
    struct Case {
        const char* type;
        const char* count;
        bool applied;
    };
    // The tag decides the kind, so a text is applied even under "ulong". Type names are matched
    // exactly in case, after trimming. The count needs leading digits only: "12abc" passes, "abc"
    // does not, and 99999999999 is beyond the 32-bit range. It is not compared with the value's
    // length, as "new" is accepted with a count of 0 or 5.
    const Case cases[] = {
        {"ascii", "5", true},
        {"ulong", "1", true},
        {"sshort", "0", true},
        {"sysdatetime", "1", true},
        {"ascii", "12abc", true},
        {"\n    ascii\n", " 5 ", true},
        {"ascii", "99999999999", false},
        {"ASCII", "5", false},
        {"Ascii", "5", false},
        {"xmptext", "5", false},
        {"", "5", false},
        {nullptr, "5", false},
        {"ascii", "abc", false},
        {"ascii", "", false},
        {"ascii", nullptr, false},
    };
    for (const Case& c : cases) {
        const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}});
        // A well-formed record first: a record lacking its own type or count is not judged by it.
        const std::string file = ExportFile(PropertyXml({"/Exif/Image/Model", "ascii", "3", "cam"}) +
                                                PropertyXml({"/Exif/Image/Artist", c.type, c.count, "new"}),
                                            "");

        ASSERT_TRUE(ApplyXmlImport(*image, file));

        // Null is replaced before the text is joined, because a std::string must not be built from
        // a null pointer.
        const std::string label = std::string(c.type ? c.type : "<no type>") + " / " + (c.count ? c.count : "<no count>");
        EXPECT_EQ(Text(image->GetValue(kArtist)), c.applied ? "new" : "old") << label;
        EXPECT_EQ(Text(image->GetValue(kModel)), "cam") << label;
    }
}

TEST_F(XmlImport, RootNameAndSectionOrderDoNotMatterAndOnlyExifAndIptcAreRead)
{
    const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}, {kXmpTitle, Ascii("old title")}});
    const std::string file =
        "<Anything><IptcInfo>" + PropertyXml({"/Iptc/Application/City", "ascii", "5", "Paris"}) +
        "</IptcInfo><FileInfo>" + PropertyXml({"/Exif/Image/Artist", "ascii", "1", "from FileInfo"}) +
        "</FileInfo><XmpInfo>" + PropertyXml({"/Xmp/dc/Title", "ascii", "1", "from XmpInfo"}) +
        "</XmpInfo><ExifInfo>" + PropertyXml({"/Exif/Image/Model", "ascii", "3", "cam"}) + "</ExifInfo></Anything>";

    ASSERT_TRUE(ApplyXmlImport(*image, file));

    // Model comes before City although the file has the IPTC section first, so new entries do not
    // follow the order of the sections. The records in FileInfo and XmpInfo leave their entries as
    // read, even though both paths exist in the container.
    EXPECT_EQ(States(*image), (std::vector<EntryState>{{kArtist, "old", EntryAsRead},
                                                       {kXmpTitle, "old title", EntryAsRead},
                                                       {kModel, "cam", EntryChanged},
                                                       {kCity, "Paris", EntryChanged}}));
}

TEST_F(XmlImport, EmptyExifSectionImportsTheIptcRecordsOnly)
{
    const CTavMetadataPtr image = Loaded({{kModel, Ascii("cam")}});

    ASSERT_TRUE(ApplyXmlImport(*image, ExportFile("", PropertyXml({"/Iptc/Application/City", "ascii", "5", "Paris"}))));

    // An empty section removes nothing: Model stays as read.
    EXPECT_EQ(States(*image),
              (std::vector<EntryState>{{kModel, "cam", EntryAsRead}, {kCity, "Paris", EntryChanged}}));
}

TEST_F(XmlImport, SectionStartingWithACommentOrTextIsReadAllTheSame)
{
    const CTavMetadataPtr image = Loaded({});
    // The first child of each section is a comment or a text node here, so the import has to
    // search on for elements instead of judging a section by its first node.
    const std::string file = ExportFile("<!-- edited by hand -->" + PropertyXml({"/Exif/Image/Model", "ascii", "3", "cam"}),
                                        "stray text" + PropertyXml({"/Iptc/Application/City", "ascii", "5", "Paris"}));

    ASSERT_TRUE(ApplyXmlImport(*image, file));

    EXPECT_EQ(States(*image),
              (std::vector<EntryState>{{kModel, "cam", EntryChanged}, {kCity, "Paris", EntryChanged}}));
}

TEST_F(XmlImport, FileThatDoesNotParseChangesNothing)
{
    // The third text is cut after 120 characters, in the middle of its <type> element, so all its
    // open elements lack an end. The last holds zero bytes, so its length of 11 is given
    // explicitly; otherwise the string would stop after four bytes.
    const std::string files[] = {
        "",
        "not XML at all",
        ExportFile(PropertyXml({"/Exif/Image/Model", "ascii", "3", "cam"}), "").substr(0, 120),
        std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11),
    };
    for (const std::string& file : files) {
        const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}});
        TavImportReport report;

        EXPECT_FALSE(ApplyXmlImport(*image, file, &report)) << file;

        EXPECT_EQ(States(*image), (std::vector<EntryState>{{kArtist, "old", EntryAsRead}})) << file;
        // The report must give a reason along with the false result.
        EXPECT_FALSE(report.unreadable.empty()) << file;
    }
}

// The parser lets all of these pass and would hand their bytes on as values.
TEST_F(XmlImport, MalformedXmlIsRefusedWithTheProblemAndItsLine)
{
    const auto withModel = [](const char* value) {
        return ExportFile(PropertyXml({"/Exif/Image/Model", "ascii", "1", "cam"}) +
                              "\n" + PropertyXml({"/Exif/Image/Artist", "ascii", "1", value}),
                          "");
    };
    // A reference such as &#x1; is refused like an unknown entity because it stands for a
    // character XML does not allow. &nbsp; is known from HTML but is not predefined in XML. The
    // bytes EF BF BF are valid UTF-8, yet U+FFFF is not an XML character.
    const struct {
        std::string file;
        const char* problem;
    } cases[] = {
        {withModel("By-line Jos\xE9"), "line 2: not UTF-8 text"},
        {withModel("COOLPIX\x01"), "line 2: character U+0001 is not allowed in XML"},
        {withModel("COOLPIX&#x1;"), "line 2: '&' starts no entity or character reference"},
        {withModel("a &nbsp; b"), "line 2: '&' starts no entity or character reference"},
        {withModel("a & b"), "line 2: '&' starts no entity or character reference"},
        {withModel("<!-- open"), "line 2: \"<!--\" is not closed"},
        {withModel("\xEF\xBF\xBF"), "line 2: character U+FFFF is not allowed in XML"},
    };
    for (const auto& c : cases) {
        const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}, {kModel, Ascii("old")}});
        TavImportReport report;

        EXPECT_FALSE(ApplyXmlImport(*image, c.file, &report)) << c.file;

        EXPECT_EQ(report.unreadable, c.problem) << c.file;
        EXPECT_EQ(report.applied, 0);
    }
    const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}});
    // The counterpart to the refusals: within CDATA and comments a bare '&' is ordinary text, and
    // references to allowed characters pass in decimal and hexadecimal form.
    EXPECT_TRUE(ApplyXmlImport(*image, withModel("&amp;&#233;&#xE9;<![CDATA[ & ]]><!-- & --> \xC3\xA9")));
}

TEST_F(XmlImport, DocumentWithoutARootElementChangesNothing)
{
    const CTavMetadataPtr image = Loaded({{kArtist, Ascii("old")}});

    // Succeeds, unlike the empty text further up, which is refused: a document with only a
    // declaration and a comment counts as readable but brings no records.
    EXPECT_TRUE(ApplyXmlImport(*image, "<?xml version=\"1.0\" ?><!-- nothing here -->"));

    EXPECT_EQ(States(*image), (std::vector<EntryState>{{kArtist, "old", EntryAsRead}}));
}

TEST_F(XmlImport, RepeatedRecordsSetTheOccurrencesInFileOrder)
{
    struct Case {
        std::vector<const char*> file;
        std::vector<std::string> keywords;
        std::vector<uint32_t> statuses;
    };
    // An occurrence beyond the file's records is emptied: saving then erases it from the image.
    const Case cases[] = {
        {{"x", "y", "z"}, {"x", "y", "z"}, {1, 0, 1, 1}},
        {{"x", "y"}, {"x", "y", "<none>"}, {1, 0, 1, 1}},
        {{"x"}, {"x", "<none>", "<none>"}, {1, 0, 1, 1}},
        {{"x", "y", "z", "w"}, {"x", "y", "z", "w"}, {1, 0, 1, 1, 1}},
        {{}, {"a", "b", "c"}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CTavMetadataPtr image =
            Loaded({{kKeywords, Ascii("a")}, {kCity, Ascii("Paris")}, {kKeywords, Ascii("b")}, {kKeywords, Ascii("c")}});

        ASSERT_TRUE(ApplyXmlImport(*image, ExportFile("", KeywordsXml(c.file))));

        EXPECT_EQ(Occurrences(*image, kKeywords), c.keywords) << c.file.size();
        std::vector<uint32_t> statuses;
        for (const EntryState& state : States(*image))
            statuses.push_back(state.status);
        EXPECT_EQ(statuses, c.statuses) << c.file.size();
        EXPECT_EQ(Text(image->GetValue(kCity)), "Paris");
    }
}

TEST_F(XmlImport, UnusableRecordLeavesItsOwnOccurrenceAlone)
{
    const CTavMetadataPtr image = Loaded({{kKeywords, Ascii("a")}, {kKeywords, Ascii("b")}, {kKeywords, Ascii("c")}});
    // The type "Ascii" makes the second record unusable, but it still takes up its position. If it
    // did not count, "z" would land on the second occurrence and "c" would be emptied.
    const std::string file = ExportFile("", PropertyXml({"/Iptc/Application/Keywords", "ascii", "1", "x"}) +
                                                PropertyXml({"/Iptc/Application/Keywords", "Ascii", "1", "y"}) +
                                                PropertyXml({"/Iptc/Application/Keywords", "ascii", "1", "z"}));

    ASSERT_TRUE(ApplyXmlImport(*image, file));

    EXPECT_EQ(States(*image), (std::vector<EntryState>{{kKeywords, "x", EntryChanged},
                                                       {kKeywords, "b", EntryAsRead},
                                                       {kKeywords, "z", EntryChanged}}));
}
