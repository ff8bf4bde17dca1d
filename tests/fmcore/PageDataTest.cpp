/*
 * Follows a photo's metadata from the command-line tool to the rows a file manager page shows. The
 * first test starts the tool as a child, waits on the main loop for its outcome and parses the
 * JSON; the next ones give ParseShowJson fixed answers, good and bad, to pin down decoding,
 * nesting, defaults and refusals. The last goes through ReadMetadata, which joins both steps and
 * words the failures, with the TAGROVE_CLI environment variable choosing the program it runs.
 * Results arrive through callbacks, so the main loop has to run before they can be examined.
 */
#include "extensions/fmcore/ChildRun.h"
#include "extensions/fmcore/FmMenu.h"
#include "extensions/fmcore/MetadataReader.h"
#include "extensions/fmcore/PageData.h"
#include "extensions/fmcore/PageRows.h"

#include "MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Searches by the raw name, not the label. The pointer leads into the given data, so it holds only
// while that data lives unchanged; null means no such row.
const PageRow* FindRow(const PageData& data, const std::string& family, const std::string& group, const std::string& name)
{
    for (const PageFamily& f : data.families)
        for (const PageGroup& g : f.groups)
            for (const PageRow& row : g.rows)
                if (f.title == family && g.title == group && row.name == name)
                    return &row;
    return nullptr;
}

TEST(PageData, TheToolsAnswerForACameraPhotoBecomesFamiliesGroupsAndRows)
{
    std::optional<ChildOutcome> outcome;
    // The returned handle is kept in a variable for the rest of the test. The callback writes to
    // the optional by reference, so the optional is declared first and outlives the handle.
    const auto run = StartChild(ShowArguments(TAGROVE_CLI, TAGROVE_TEST_DATA "/samples/cameras/Canon_40D.jpg"), {},
                                [&](ChildOutcome o) { outcome = std::move(o); });
    // The callback can only arrive while the main loop runs. An outcome that is still missing
    // after 20 seconds stops the test here, before the optional is dereferenced.
    ASSERT_TRUE(RunMainLoopUntil([&] { return outcome.has_value(); }, 20s));
    ASSERT_EQ(FailureReason(*outcome, {}), "");

    PageData data;
    std::string error;
    ASSERT_TRUE(ParseShowJson(outcome->output, data, error)) << error;
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_GE(data.families.size(), 3u);
    EXPECT_EQ(data.families[0].title, SummaryFamily);
    EXPECT_EQ(data.families[1].title, "File");
    EXPECT_EQ(data.families[2].title, "Exif");
    const PageRow* make = FindRow(data, "Exif", "Image", "Make");
    const PageRow* model = FindRow(data, "Exif", "Image", "Model");
    ASSERT_TRUE(make && model);
    EXPECT_EQ(make->value, "Canon");
    EXPECT_EQ(model->value, "Canon EOS 40D");
    for (const PageFamily& family : data.families) {
        std::vector<std::string> titles;
        for (const PageGroup& group : family.groups)
            titles.push_back(group.title);
        // Sorting brings equal titles together, so one search for equal neighbours finds a group
        // that was listed twice, even when other groups stood between.
        std::ranges::sort(titles);
        EXPECT_EQ(std::ranges::adjacent_find(titles), titles.end()) << family.title << " lists a group twice";
    }
}

TEST(PageData, EscapesBecomeUtf8AndTheListShowsValuesOnOneLine)
{
    // In a raw string the backslashes reach the parser untouched, so it has to decode the escapes
    // itself: a two-byte letter, a surrogate pair that makes one four-byte character, and a low
    // surrogate without its partner.
    const std::string json = R"([
  {"file": "/p/a.jpg", "tags": [
    {"family": "Exif", "group": "Image", "path": "/Exif/Image/Artist", "title": "Artist", "display": "Ren\u00e9 \ud83d\udcf7 \"Q\"\nline 2\t\\", "text": ""},
    {"family": "Exif", "group": "Image", "path": "/Exif/Image/Copyright", "title": "Copyright", "display": "<undefined>", "text": ""},
    {"family": "Xmp", "group": "Dublin Core", "path": "/Xmp/dc/title", "title": "Title", "display": "lone \udc00", "text": ""}]}
])";
    PageData data;
    std::string error;
    ASSERT_TRUE(ParseShowJson(json, data, error)) << error;
    ASSERT_EQ(data.families.size(), 2u);
    const PageRow& artist = data.families[0].groups[0].rows[0];
    EXPECT_EQ(artist.value, "René 📷 \"Q\"\nline 2\t\\");
    // The line break and the tab each become one space, while quotes and the backslash stay.
    EXPECT_EQ(OneLineValue(artist.value), "René 📷 \"Q\" line 2 \\");
    // The value comes from "display"; the empty "text" does not replace it.
    EXPECT_EQ(data.families[0].groups[0].rows[1].value, "<undefined>");
    // The title is the "group" field, not the "dc" that stands in the path.
    EXPECT_EQ(data.families[1].groups[0].title, "Dublin Core");
    // The lone surrogate has no UTF-8 form, so the replacement character U+FFFD takes its place.
    EXPECT_EQ(data.families[1].groups[0].rows[0].value, "lone \xEF\xBF\xBD");
}

TEST(PageData, TheAnswerWithASummaryNestedItemsAndAWriteRestrictionKeepsThemAll)
{
    // In the form "tagrove show --json" prints: tags[3] and tags[4] are items of tags[2], tags[5] one of
    // tags[4], and tags[6], listed last, one of tags[3].
    const std::string json = R"([
  {"file": "/p/a.jpg", "writeRestriction": "the engine cannot write CR3 files",
   "summary": [
     {"key": "Camera", "label": "Kamera", "value": "Canon EOS 40D"},
     {"key": "Location", "label": "Location", "value": "43.467448\u00b0 N, 11.885126\u00b0 E",
      "link": "https://www.openstreetmap.org/?mlat=43.467448&mlon=11.885126#map=15/43.467448/11.885126"}],
   "tags": [
    {"family": "Exif", "group": "Photo", "path": "/Exif/Photo/ExposureTime", "name": "ExposureTime",
     "title": "Exposure Time", "display": "1/160 s", "text": "1/160"},
    {"family": "Xmp", "group": "Media Management", "path": "/Xmp/Media Management/DocumentID", "name": "xmpMM:DocumentID",
     "title": "Document ID", "display": "id1", "text": "id1"},
    {"family": "Xmp", "group": "Media Management", "path": "/Xmp/Media Management/History", "name": "xmpMM:History",
     "title": "History", "display": "", "text": ""},
    {"family": "Xmp", "group": "Media Management", "parent": 2, "path": "[1]", "name": "[1]", "title": "[1]",
     "display": "", "text": ""},
    {"family": "Xmp", "group": "Media Management", "parent": 2, "path": "[2]", "name": "[2]", "title": "[2]",
     "display": "", "text": ""},
    {"family": "Xmp", "group": "Media Management", "parent": 4, "path": "stEvt:action", "name": "stEvt:action",
     "title": "stEvt:action", "display": "saved", "text": "saved"},
    {"family": "Xmp", "group": "Media Management", "parent": 3, "path": "stEvt:action", "name": "stEvt:action",
     "title": "stEvt:action", "display": "created", "text": "created"}]}
])";
    PageData data;
    std::string error;
    ASSERT_TRUE(ParseShowJson(json, data, error)) << error;
    EXPECT_EQ(data.writeRestriction, "the engine cannot write CR3 files");
    ASSERT_EQ(data.families.size(), 3u);
    // The summary becomes a family of its own in front of the others, with a single untitled
    // group.
    const PageFamily& summary = data.families[0];
    EXPECT_EQ(summary.title, SummaryFamily);
    ASSERT_EQ(summary.groups.size(), 1u);
    EXPECT_EQ(summary.groups[0].title, "");
    ASSERT_EQ(summary.groups[0].rows.size(), 2u);
    const PageRow& camera = summary.groups[0].rows[0];
    // A translated label and the fixed key must end up in separate fields: "Kamera" is for
    // display, "Camera" is the name.
    EXPECT_EQ(camera.label, "Kamera");
    EXPECT_EQ(camera.name, "Camera");
    EXPECT_EQ(camera.value, "Canon EOS 40D");
    EXPECT_EQ(camera.link, "");
    EXPECT_EQ(summary.groups[0].rows[1].link,
              "https://www.openstreetmap.org/?mlat=43.467448&mlon=11.885126#map=15/43.467448/11.885126");

    const PageRow& exposure = data.families[1].groups[0].rows[0];
    EXPECT_EQ(exposure.label, "Exposure Time");
    EXPECT_EQ(exposure.name, "ExposureTime");
    EXPECT_EQ(exposure.path, "/Exif/Photo/ExposureTime");
    EXPECT_EQ(exposure.value, "1/160 s");

    // Each item right after the row that holds it, in the order the tool lists them.
    const PageGroup& media = data.families[2].groups[0];
    // Each row is reduced to its joined path, value, parent and depth, so one comparison covers
    // both the order and the links between rows.
    std::vector<std::tuple<std::string, std::string, int, int>> rows;
    for (size_t i = 0; i < media.rows.size(); ++i)
        rows.emplace_back(FullPath(media, i), media.rows[i].value, media.rows[i].parent, media.rows[i].depth);
    // Parents in the JSON count through the whole tag list, those in the rows only within the
    // group. tags[2], History, is row 1 here, so "[1]" with parent 2 gets parent 1. The "created"
    // action, last in the JSON, moves up to row 3 behind its "[1]"; that pushes "[2]" to row 4,
    // which the "saved" action then names as its parent.
    const std::vector<std::tuple<std::string, std::string, int, int>> expected{
        {"/Xmp/Media Management/DocumentID", "id1", -1, 0},
        {"/Xmp/Media Management/History", "", -1, 0},
        {"/Xmp/Media Management/History/[1]", "", 1, 1},
        {"/Xmp/Media Management/History/[1]/stEvt:action", "created", 2, 2},
        {"/Xmp/Media Management/History/[2]", "", 1, 1},
        {"/Xmp/Media Management/History/[2]/stEvt:action", "saved", 4, 2},
    };
    EXPECT_EQ(rows, expected);
}

TEST(PageData, AnAnswerWithoutTheNewerFieldsShowsNamesAsLabelsAndNoSummary)
{
    // This answer has no "name", "parent", "summary" or "writeRestriction". A parser that demanded
    // them would refuse it; instead the row gets a name, counts as top-level with parent -1, and
    // the restriction stays empty.
    const std::string json = R"([{"file": "/p/a.jpg", "tags": [
    {"family": "Exif", "group": "Image", "path": "/Exif/Image/Make", "title": "Make", "display": "Canon", "text": "Canon"}]}])";
    PageData data;
    std::string error;
    ASSERT_TRUE(ParseShowJson(json, data, error)) << error;
    ASSERT_EQ(data.families.size(), 1u);
    EXPECT_EQ(data.families[0].title, "Exif");
    const PageRow& make = data.families[0].groups[0].rows[0];
    EXPECT_EQ(make.label, "Make");
    EXPECT_EQ(make.name, "Make");
    EXPECT_EQ(make.parent, -1);
    EXPECT_EQ(data.writeRestriction, "");

    // The same PageData still holds the Exif family from above, so this also shows that a new
    // parse replaces the old families instead of adding to them.
    ASSERT_TRUE(ParseShowJson(R"([{"file": "a", "summary": [], "tags": []}])", data, error)) << error;
    EXPECT_TRUE(data.families.empty()) << "an empty summary gives no tab";
}

TEST(PageData, AnswersThatAreNotOneImagesTagsAreRefusedWithAReason)
{
    // The brackets balance, so the refusal cannot be put down to text that was cut off.
    const std::string tooDeep = std::string(100, '[') + std::string(100, ']');
    // The cases run from cut-off text through too few or too many images, missing or wrongly typed
    // fields, an unknown escape, a raw line break in a string and trailing text to bad summaries
    // and parents. A parent must be a whole number naming an earlier tag: 0 on the very first tag
    // would point at itself.
    const char* refused[] = {
        "",
        "[",
        R"([{"file": "a", "tags": [)",
        "[]",
        R"([{"file": "a", "tags": []}, {"file": "b", "tags": []}])",
        R"([{"file": "a"}])",
        R"([{"file": "a", "tags": [{"family": "Exif", "group": "Image", "title": "Make"}]}])",
        R"([{"file": "a", "tags": [{"family": 1, "group": "Image", "title": "Make", "display": "x"}]}])",
        R"([{"file": "a\x", "tags": []}])",
        "[{\"file\": \"a\nb\", \"tags\": []}]",
        R"([{"file": "a", "tags": []}] trailing)",
        R"([{"file": "a", "summary": {}, "tags": []}])",
        R"([{"file": "a", "summary": [{"key": "Camera"}], "tags": []}])",
        R"([{"file": "a", "tags": [{"family": "Xmp", "group": "G", "parent": 0, "path": "x", "display": "x"}]}])",
        R"([{"file": "a", "tags": [{"family": "Xmp", "group": "G", "path": "a", "display": ""},
                                  {"parent": "0", "path": "x", "display": "x"}]}])",
        R"([{"file": "a", "tags": [{"family": "Xmp", "group": "G", "path": "a", "display": ""},
                                  {"parent": 0.5, "path": "x", "display": "x"}]}])",
        tooDeep.c_str(),
    };
    for (const char* json : refused) {
        PageData data;
        // A fresh string for each case, so a reason left by an earlier one cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseShowJson(json, data, error)) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
    PageData empty;
    std::string error;
    // An image without tags is a valid answer, and an unknown field is skipped whatever it holds:
    // a nested object, a negative number with an exponent, an array or a null.
    EXPECT_TRUE(ParseShowJson(R"([{"file": "a", "tags": [], "extra": {"n": -1.5e3, "b": [true, false, null]}}])", empty, error))
        << error;
    EXPECT_TRUE(empty.families.empty());
}

// Turns the callback into a return value by running the main loop until the reading arrives. The
// loop's own result is not needed: an empty optional already tells the caller that nothing came
// within 20 seconds.
std::optional<MetadataReading> ReadToEnd(const std::string& path, const ChildLimits& limits = {})
{
    std::optional<MetadataReading> reading;
    const auto run = ReadMetadata(path, [&](const MetadataReading& r) { reading = r; }, limits);
    RunMainLoopUntil([&] { return reading.has_value(); }, 20s);
    return reading;
}

TEST(MetadataReader, ADamagedPhotoOrAHangingReaderGivesThePagesFailureText)
{
    // The reader takes the program to start from this variable, so the test can exchange the tool
    // without touching the reader.
    g_setenv("TAGROVE_CLI", TAGROVE_CLI, TRUE);
    const std::optional<MetadataReading> damaged = ReadToEnd(TAGROVE_TEST_DATA "/samples/bad/issue_1097_poc.crw");
    ASSERT_TRUE(damaged);
    // The reason says why, without the tool's name, the path, or "could not be read" once more.
    EXPECT_EQ(damaged->failure,
              "The metadata of issue_1097_poc.crw could not be read: the file is damaged or does not follow its format");

    const std::optional<MetadataReading> good = ReadToEnd(TAGROVE_TEST_DATA "/samples/cameras/Nikon_D70.jpg");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->failure, "");
    EXPECT_FALSE(good->data.families.empty());

    g_setenv("TAGROVE_CLI", TAGROVE_STAND_IN, TRUE);
    // The limit of 300 ms lies far below the 20 seconds ReadToEnd waits, so the reader's own
    // timeout must end the run. The message gives the same limit as 0.3 seconds.
    const std::optional<MetadataReading> hanging = ReadToEnd("hang", {300ms, 1 << 20});
    ASSERT_TRUE(hanging);
    EXPECT_EQ(hanging->failure, "The metadata of hang could not be read: the reader gave no answer within 0.3 seconds");
    const std::optional<MetadataReading> garbled = ReadToEnd("/p/photo.jpg");
    ASSERT_TRUE(garbled);
    // Only the beginning is compared, because the parser's detailed reason may follow it.
    EXPECT_TRUE(garbled->failure.starts_with("The metadata of photo.jpg could not be read: the reader's answer cannot be understood"))
        << garbled->failure;
    g_unsetenv("TAGROVE_CLI");
}

} // namespace
