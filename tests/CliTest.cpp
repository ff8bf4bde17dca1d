/*
 * Runs the tagrove command-line program as a separate process and checks what a user would notice:
 * exit status, standard output, standard error and the files left on disk. The CommandLine fixture
 * gives each test its own scratch folder; Photo copies the example picture into it, and Tagrove
 * starts a run through the shell and waits for it. Several tests read the picture back with the
 * exiv2 tool, so that a value is not judged by tagrove alone. Runs that need a terminal, a signal
 * or an output closed early bypass the shell and fork the program directly, using the helpers in
 * the later unnamed namespaces.
 */
#include "BuildInfo.h"
#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// What one finished run left behind: the exit code taken out of the wait status, and both streams
// in full. The streams are kept apart so that a test can tell results from messages.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Quotes an argument for the shell.
std::string Quoted(const std::string& text)
{
    // Inside single quotes the shell interprets nothing, so only a single quote in the text needs
    // care: it ends the quoting, adds an escaped quote and opens the quoting again. quote'd
    // becomes 'quote'\''d'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// GoogleTest builds a new fixture object for each test, so no test sees another's files. Runs made
// with Start share one error file, so one run has to be finished before the next is started.
class CommandLine : public ::testing::Test {
protected:
    // Start and Finish in one step, for a test that has nothing to do while the program runs.
    Outcome Tagrove(std::initializer_list<std::string> args) const { return Finish(Start(args)); }

    // Starts tagrove with its standard error going to a file; Finish waits for it.
    FILE* Start(std::initializer_list<std::string> args) const
    {
        // Dates print in the user's locale; pin it.
        std::string command = "LC_ALL=C " + Quoted(TAGROVE_CLI);
        for (const std::string& arg : args)
            command += " " + Quoted(arg);
        // popen hands back standard output only, so standard error is sent to a file by the shell.
        // The redirection empties that file first, which keeps messages of an earlier run out of
        // this one. The stream returned has to be passed to Finish, which closes it.
        return ::popen((command + " 2>" + Quoted(ErrorPath())).c_str(), "r");
    }

    // Takes over the stream from Start: it reads to the end, then closes it and waits for the
    // process. The stream must not be used afterwards.
    Outcome Finish(FILE* pipe) const
    {
        Outcome run{};
        char buffer[4096];
        // Read until end of file before closing; a pipe closed early would make the program's
        // later writes fail. Appending by length keeps any zero bytes in the output.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            run.out.append(buffer, n);
        run.status = WEXITSTATUS(::pclose(pipe));
        // Read only after pclose has waited for the process, when the messages are complete.
        run.err = ReadWholeFile(ErrorPath());
        return run;
    }

    // Lies inside the scratch folder, so a listing of that folder includes stderr.txt after the
    // first run, and a recursive run over the folder comes across it too.
    std::string ErrorPath() const { return folder.Path() + "/stderr.txt"; }

    // Copies the example picture into the scratch folder and returns its full path. copy_file
    // throws if the target exists, so a name can be used once per test; a name with a subfolder
    // needs that subfolder created first.
    std::string Photo(const std::string& name) const
    {
        const std::string path = folder.Path() + "/" + name;
        std::filesystem::copy_file(TAGROVE_EXAMPLE_PHOTO, path);
        return path;
    }

    ScratchFolder folder;
};

} // namespace

// The expected version comes from the build's own constant, so a new version number needs no
// change here.
TEST_F(CommandLine, VersionAndHelpSucceedAndTheVersionIsTheProjects)
{
    const Outcome version = Tagrove({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tagrove " + std::string(TagroveVersion) + "\n");
    const Outcome help = Tagrove({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    // A run without a command ends with 2, which sets a usage mistake apart from the 1 that other
    // tests expect when an image fails.
    EXPECT_EQ(Tagrove({}).status, 2);
}

// The good photo is named last, after a missing file and one that is no picture. Finding its tags
// shows that neither failure ended the run, while the exit status still reports them.
TEST_F(CommandLine, ShowGoesOnAfterAFileItCannotReadAndFailsAtTheEnd)
{
    const std::string photo = Photo("photo.jpg");
    const std::string missing = folder.Path() + "/missing.jpg";
    const std::string text = folder.Write("text.jpg", "not a picture at all, just some words");
    const Outcome run = Tagrove({"show", "--tsv", missing, text, photo});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("/Exif/Image/Model\tModel\tExample Camera\n"), std::string::npos);
    EXPECT_NE(run.out.find("/Exif/Photo/ExposureTime\tExposureTime\t1/250 sec\n"), std::string::npos);
    EXPECT_NE(run.err.find(missing + ": No such file or directory"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(text + ": not a recognised image file"), std::string::npos) << run.err;
}

TEST_F(CommandLine, PhonePhotosTheEngineReadsPoorlyShowWhatTheyHoldOrSayWhatTheyAre)
{
    const std::string bmff = TAGROVE_TEST_DATA "/bmff/";
    const Outcome deflated = Tagrove({"show", "--tsv", bmff + "xmp-deflate.heic"});
    EXPECT_EQ(deflated.status, 0) << deflated.err;
    EXPECT_NE(deflated.out.find("/Exif/Image/Artist\tArtist\tAnn Example\n"), std::string::npos) << deflated.out;
    // Only the value is matched here, with the tab before it and the line end after it, so the row
    // may carry any path.
    EXPECT_NE(deflated.out.find("\tBo Photographer\n"), std::string::npos) << deflated.out;
    // A recognised format that cannot hold metadata fails with its own explanation, not with the
    // "not a recognised image file" message that other unreadable input gets.
    const Outcome bare = Tagrove({"show", bmff + "bare.jxl"});
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.err.find("bare.jxl: the file is a bare JPEG XL codestream, which has no place for metadata\n"),
              std::string::npos)
        << bare.err;
}

// Covers three kinds of assignment in one run: a plain value, an empty value, which removes the
// tag, and a shift relative to the date the photo already holds.
TEST_F(CommandLine, SetChangesTagsAndShiftsDates)
{
    const std::string photo = Photo("photo.jpg");
    const Outcome set = Tagrove({"set", photo, "/Exif/Image/Artist=Jane Doe", "/Exif/Image/Copyright=",
                             "/Exif/Photo/DateTimeOriginal=+ 1 / 02:00:00"});
    ASSERT_EQ(set.status, 0) << set.err;
    const Outcome show = Tagrove({"show", "--tsv", "--family", "Exif", photo});
    EXPECT_NE(show.out.find("\tArtist\tJane Doe\n"), std::string::npos);
    EXPECT_EQ(show.out.find("Copyright"), std::string::npos);
    // The shift is one day and two hours forward, so this result means the example photo holds
    // 06/21/2024 21:14:05. The month is printed first because Start pins the locale.
    EXPECT_NE(show.out.find("\tDateTimeOriginal\t06/22/2024 23:14:05\n"), std::string::npos) << show.out;
    // Apart from the photo only the test's own error file may remain: a save leaves neither a
    // temporary file nor a backup beside the picture.
    EXPECT_TRUE(NamesIn(folder.Path()) == std::vector<std::string>({"photo.jpg", "stderr.txt"}));
}

// Assignments of one run are applied together or not at all. Each case pairs a good assignment
// with one that fails for a different reason, such as an unparsable value, an unknown tag or a tag
// that is read only.
TEST_F(CommandLine, SetWithOneBadPairWritesNothing)
{
    const std::string photo = Photo("photo.jpg");
    const std::string before = ReadWholeFile(photo);
    struct Case {
        const char* pair;
        const char* message;
    };
    const Case cases[] = {
        {"/Exif/Photo/FNumber=fast", "/Exif/Photo/FNumber: 'fast' is not a valid value"},
        {"/Exif/Image/NoSuchTag=1", "/Exif/Image/NoSuchTag: no such tag"},
        {"/File/Main/FileName=x.jpg", "/File/Main/FileName: this tag cannot be written"},
        {"/Exif/Image/BitsPerSample=-1", "/Exif/Image/BitsPerSample: '-1' is not a valid value"},
        {"/Exif/Gps/Latitude=46,5", "/Exif/Gps/Latitude: '46,5' is not a valid value"},
        // Both once exited 0 with nothing written.
        {"/Exif/Photo/DateTimeDigitized=+ 0 / 01:00:00", "/Exif/Photo/DateTimeDigitized: the image holds no date to shift"},
        {"/Iptc/Application/TimeCreated=10:20:30", "/Iptc/Application/TimeCreated: the image stores no time zone"},
    };
    for (const Case& c : cases) {
        // The valid Artist comes before the bad pair. If pairs were saved one by one, Artist would
        // already be in the file when the bad one is met, and the byte comparison below would
        // fail.
        const Outcome run = Tagrove({"set", photo, "/Exif/Image/Artist=Jane", c.pair});
        EXPECT_EQ(run.status, 1) << c.pair;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(ReadWholeFile(photo), before) << c.pair;
    }
}

// Rows under /File describe the file itself, such as its name, so they are still listed when the
// metadata is gone.
TEST_F(CommandLine, ClearLeavesOnlyTheFileFacts)
{
    const std::string photo = Photo("photo.jpg");
    ASSERT_EQ(Tagrove({"clear", photo}).status, 0);
    const Outcome show = Tagrove({"show", "--tsv", photo});
    EXPECT_EQ(show.out.find("/Exif/"), std::string::npos);
    EXPECT_EQ(show.out.find("/Iptc/"), std::string::npos);
    EXPECT_NE(show.out.find("/File/Main/FileName\tFileName\tphoto.jpg\n"), std::string::npos);
}

// Goes once round for each format: export, edit the exchange file as a user would, import it and
// read the photo again.
TEST_F(CommandLine, EditedExportImportsBackInBothFormats)
{
    for (const char* format : {"--xml", "--csv"}) {
        // The format is part of the name, giving photo--xml.jpg and photo--csv.jpg, because Photo
        // cannot copy onto an existing file.
        const std::string photo = Photo(std::string("photo") + format + ".jpg");
        const Outcome exported = Tagrove({"export", format, photo});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // The exchange file is named by appending to the whole image name, so photo--csv.jpg gives
        // photo--csv.jpg.txt. The CSV form ends in .txt, not .csv. Export prints this path as its
        // only output.
        const std::string file = photo + (std::string(format) == "--xml" ? ".xml" : ".txt");
        EXPECT_EQ(exported.out, file + "\n");
        std::string text = ReadWholeFile(file);
        // 9 is the length of "Marseille". The example photo must hold that city: if the text were
        // not found, replace would throw and end the test.
        text.replace(text.find("Marseille"), 9, "Nice");
        folder.Write(std::filesystem::path(file).filename().string(), text);
        const Outcome imported = Tagrove({"import", format, file, photo});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_NE(Tagrove({"show", "--tsv", photo}).out.find("\tCity\tNice\n"), std::string::npos) << format;
    }
}

TEST_F(CommandLine, ImportOfAFileThatCannotBeReadSaysWhyAndLeavesTheImage)
{
    const std::string photo = Photo("photo.jpg");
    const std::string before = ReadWholeFile(photo);
    // Three ways to fail: content that does not parse, a file that does not exist and a folder
    // given as a file. The first case checks only the message up to the colon, as the parser's own
    // words follow it; the other two end in the system's reason.
    const std::pair<std::string, std::string> cases[] = {
        {folder.Write("junk.xml", "this is not XML <<<"), ": cannot be read as an XML exchange file: "},
        {folder.Path() + "/missing.xml", ": cannot be read as an XML exchange file: No such file or directory"},
        {folder.Path(), ": cannot be read as an XML exchange file: Is a directory"},
    };
    for (const auto& [file, says] : cases) {
        const Outcome run = Tagrove({"import", "--xml", file, photo});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(file + says), std::string::npos) << run.err;
        EXPECT_EQ(ReadWholeFile(photo), before);
    }
}

// The value holds a double quote, a tab and the byte 0xFF, which can occur nowhere in UTF-8. Each
// needs different treatment before it can stand in a JSON string.
TEST_F(CommandLine, JsonStaysValidForAnyBytes)
{
    const std::string photo = Photo("photo.jpg");
    ASSERT_EQ(Tagrove({"set", photo, "/Exif/Image/Artist=quote \" tab \t bad \xFF end"}).status, 0);
    const Outcome run = Tagrove({"show", "--json", photo});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(R"("text": "quote \" tab \u0009 bad )" "\xEF\xBF\xBD" R"( end")"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\xFF'), std::string::npos);
}

// Covers the default listing for people. The column padding is part of the expected texts, so a
// change of the indentation or of the label width shows up here.
TEST_F(CommandLine, ShowStartsWithTheSummaryAndLabelsEveryTag)
{
    const std::string photo = Photo("photo.jpg");
    const Outcome run = Tagrove({"show", photo});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t summary = run.out.find("  Summary\n      Camera     ");
    EXPECT_NE(summary, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Tagrove Example Camera\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1/250 s · f/8 · ISO 100 · 35 mm\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("https://www.openstreetmap.org/?mlat=43.295972&mlon=5.369444#map=15/43.295972/5.369444"),
              std::string::npos) << run.out;
    // The summary has to come before the first block of tags.
    EXPECT_LT(summary, run.out.find("  File\n"));
    EXPECT_NE(run.out.find("      Exposure Time  "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("      File Size      "), std::string::npos) << run.out;
}

TEST_F(CommandLine, JsonCarriesTheSummaryAndEachTagsLabelNameAndPathAsThePagesReadThem)
{
    const std::string photo = Photo("photo.jpg");
    const Outcome run = Tagrove({"show", "--json", photo});
    ASSERT_EQ(run.status, 0) << run.err;
    // Fragments are compared character for character, so key order and spacing of the JSON count
    // as well as the values. "display" carries the text for people, 1/250 sec, and "text" the bare
    // value, 1/250. The file size fragment stops at the opening quote, which leaves the size
    // itself open.
    for (const char* expected : {
             R"("summary": [
    {"key": "Camera", "label": "Camera", "value": "Tagrove Example Camera"},)",
             R"({"key": "Location", "label": "Location", "value": "43.295972° N, 5.369444° E", )"
             R"("link": "https://www.openstreetmap.org/?mlat=43.295972&mlon=5.369444#map=15/43.295972/5.369444"})",
             R"("path": "/Exif/Photo/ExposureTime", "name": "ExposureTime", "title": "Exposure Time", )"
             R"("display": "1/250 sec", "text": "1/250"})",
             R"("path": "/File/Main/FileSize", "name": "FileSize", "title": "File Size", "display": ")",
         })
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    // The key appears only for an image that cannot be written; an editable photo has no such key
    // at all, not an empty one.
    EXPECT_EQ(run.out.find("writeRestriction"), std::string::npos);

    const Outcome readOnly = Tagrove({"show", "--json", TAGROVE_TEST_DATA "/bmff/tiny.cr3"});
    EXPECT_NE(readOnly.out.find(R"("writeRestriction": "Canon CR3 raw files are read only", "summary": [)"),
              std::string::npos) << readOnly.out;

    // Summary acts as a family of its own: asking for it leaves the tag list empty but present,
    // while asking for another family leaves the summary out. In the tab-separated form its items
    // become rows under /Summary.
    const Outcome summary = Tagrove({"show", "--json", "--family", "Summary", photo});
    EXPECT_NE(summary.out.find(R"("value": "Tagrove Example Camera"})"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find(R"("tags": []})"), std::string::npos) << summary.out;
    const Outcome exif = Tagrove({"show", "--json", "--family", "Exif", photo});
    EXPECT_EQ(exif.out.find("summary"), std::string::npos);
    const Outcome tsv = Tagrove({"show", "--tsv", "--family", "Summary", photo});
    EXPECT_NE(tsv.out.find("/Summary/Camera\tCamera\tTagrove Example Camera\n"), std::string::npos) << tsv.out;
}

// The pages rebuild a nested row's path from its parent's, unless it is whole.
TEST_F(CommandLine, JsonRowsInsideXmpStructuresNameAnEarlierParentWhosePathTheyContinue)
{
    const Outcome run = Tagrove({"show", "--json", TAGROVE_SAMPLES "/formats/20110626_213900.psd"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string json = folder.Write("shown.json", run.out);
    // Rebuilds the full paths in a single pass, which works only because a parent's index is
    // always smaller than its child's; the script asserts that. A path that starts with a slash is
    // taken as whole, any other is joined to its parent's full path. Python uses double quotes
    // throughout since the script stands in single quotes for the shell, and 2>&1 puts a failed
    // assertion into the compared text.
    const std::string check = OutputOf("python3 -c '"
                                       "import json, sys\n"
                                       "tags = json.load(open(sys.argv[1]))[0][\"tags\"]\n"
                                       "full = []\n"
                                       "for i, t in enumerate(tags):\n"
                                       "    p = t.get(\"parent\")\n"
                                       "    assert p is None or p < i, t\n"
                                       "    whole = p is None or t[\"path\"].startswith(\"/\")\n"
                                       "    full.append(t[\"path\"] if whole else full[p] + \"/\" + t[\"path\"])\n"
                                       "print(sum(\"parent\" in t for t in tags), full[-1])' " + json + " 2>&1");
    // First the number of rows that name a parent, then the rebuilt path of the last row.
    EXPECT_EQ(check, "17 /Xmp/Media Management/DerivedFrom/stRef:originalDocumentID\n");
}

// Follows the layout of the freedesktop.org trash: the old file goes to files/ and a .trashinfo of
// the same name in info/ records where it came from. The trashed copy must equal the photo as it
// was before the edit.
TEST_F(CommandLine, TrashKeepsTheReplacedFile)
{
    const std::string photo = Photo("photo.jpg");
    const std::string before = ReadWholeFile(photo);
    ASSERT_EQ(Tagrove({"--trash", "set", photo, "/Exif/Image/Artist=Jane"}).status, 0);
    EXPECT_EQ(ReadWholeFile(folder.HomeTrash() + "/files/photo.jpg"), before);
    EXPECT_NE(ReadWholeFile(folder.HomeTrash() + "/info/photo.jpg.trashinfo").find("Path=" + photo), std::string::npos);
}

// With += a value is added behind the existing ones, where = would replace them. A dataset that
// may occur only once refuses it.
TEST_F(CommandLine, SetAddsKeywordsOnlyToRepeatableDatasets)
{
    const std::string photo = Photo("photo.jpg");
    ASSERT_EQ(Tagrove({"set", photo, "/Iptc/Application/Keywords+=beach", "/Iptc/Application/Keywords+=sea"}).status, 0);
    const Outcome show = Tagrove({"show", "--tsv", "--family", "Iptc", photo});
    // The three rows are matched as one text, so the order and the fact that they follow each
    // other directly are checked too: the photo's own sunset first, then the new words as given.
    EXPECT_NE(show.out.find("\tKeywords\tsunset\n/Iptc/Application/Keywords\tKeywords\tbeach\n"
                            "/Iptc/Application/Keywords\tKeywords\tsea\n"),
              std::string::npos)
        << show.out;
    const Outcome refused = Tagrove({"set", photo, "/Iptc/Application/City+=Paris"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("only repeatable IPTC datasets take +="), std::string::npos);
}

// A user sees what an import did; XMP records are applied like the others.
TEST_F(CommandLine, ImportTellsWhatItAppliedLeftAndSkipped)
{
    const std::string photo = Photo("photo.jpg");
    ASSERT_EQ(Tagrove({"export", "--csv", photo}).status, 0);
    const std::string file = photo + ".txt";
    std::string text = ReadWholeFile(file);
    text.replace(text.find("Marseille"), 9, "Nice");
    // Adds two records to the edited export: one that can be applied and one whose tag does not
    // exist. Each is a quoted path, a comma, a quoted value and a CR LF.
    text += "\"/Xmp/Dublin Core Schema/Format\", \"image/jpeg\"\r\n\"/Exif/Image/NoSuchTag\", \"1\"\r\n";
    folder.Write(std::filesystem::path(file).filename().string(), text);

    const Outcome run = Tagrove({"import", "--csv", file, photo});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("XMP is not written back"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("skipped /Exif/Image/NoSuchTag: no such tag"), std::string::npos) << run.err;
    // The two are the changed City and the added Format. Records equal to what the photo holds
    // count as unchanged and the unknown tag as skipped; a skipped record does not make the run
    // fail.
    EXPECT_NE(run.err.find(": 2 records applied, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" unchanged, 1 skipped, 0 entries removed"), std::string::npos) << run.err;
    EXPECT_NE(OutputOf("exiv2 -PXkv '" + photo + "'").find("image/jpeg"), std::string::npos);
}

// Tells three cases apart: an empty file is an error, an export with a header but no records is
// accepted, and an unedited export is accepted with nothing applied. The byte comparison at the
// end covers all three, so none of them may rewrite the photo.
TEST_F(CommandLine, AnImportWithNothingToApplyLeavesTheImageAsItIs)
{
    const std::string photo = Photo("photo.jpg");
    const std::string before = ReadWholeFile(photo);
    const std::string empty = folder.Write("empty.txt", "");
    const Outcome nothing = Tagrove({"import", "--csv", empty, photo});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find(empty + ": nothing to import; the image was not changed"), std::string::npos) << nothing.err;
    // The export of an image without metadata is no mistake.
    const std::string noRecords = folder.Write("no-records.txt", "ExifExport ver = 2.0; program = Tagrove; "
                                                                 "ProgramVersion = 2.0; Firm = Corvane.\r\n");
    EXPECT_EQ(Tagrove({"import", "--csv", noRecords, photo}).status, 0);

    ASSERT_EQ(Tagrove({"export", "--xml", photo}).status, 0);
    const Outcome unedited = Tagrove({"import", "--xml", photo + ".xml", photo});
    EXPECT_EQ(unedited.status, 0) << unedited.err;
    EXPECT_NE(unedited.err.find(": 0 records applied"), std::string::npos) << unedited.err;
    EXPECT_EQ(ReadWholeFile(photo), before);
}

// The photo is named like an option. Only the double dash makes tagrove take the word as a file
// name.
TEST_F(CommandLine, DoubleDashEndsTheOptions)
{
    const std::string photo = Photo("--json");
    const std::string cwd = std::filesystem::current_path();
    // The bare name has to be passed, as a path with a folder in front would not look like an
    // option. The working directory belongs to the whole test process, so it is put back before
    // any check is made.
    std::filesystem::current_path(folder.Path());
    const Outcome set = Tagrove({"set", "--", "--json", "/Exif/Image/Artist=Jane"});
    const Outcome show = Tagrove({"show", "--tsv", "--", "--json"});
    const Outcome exported = Tagrove({"export", "--xml", "--", "--json"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("\tArtist\tJane\n"), std::string::npos) << show.out;
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(std::filesystem::exists(photo + ".xml"));
}

// Each editor reads the photo, adds one keyword and saves. Without waiting for one another, two of
// them could start from the same state and the later save would drop the earlier keyword.
TEST_F(CommandLine, ConcurrentEditsOfOneFileAreAllKept)
{
    const std::string photo = Photo("photo.jpg");
    constexpr int kEditors = 6;
    std::vector<FILE*> editors;
    for (int i = 0; i < kEditors; ++i) {
        // Start is not used here because its runs would all write to the same error file; each
        // editor sends its messages into its own pipe instead.
        const std::string command = Quoted(TAGROVE_CLI) + " set " + Quoted(photo) +
                                    " /Iptc/Application/Keywords+=word" + std::to_string(i) + " 2>&1";
        editors.push_back(::popen(command.c_str(), "r"));
    }
    // Waiting begins only after all editors have been started, so that they can overlap.
    for (FILE* editor : editors)
        EXPECT_EQ(WEXITSTATUS(::pclose(editor)), 0);
    const Outcome show = Tagrove({"show", "--tsv", "--family", "Iptc", photo});
    for (int i = 0; i < kEditors; ++i)
        EXPECT_NE(show.out.find("\tKeywords\tword" + std::to_string(i) + "\n"), std::string::npos) << show.out;
}

// The export must put a new file in the link's place. Writing through the link would overwrite the
// file it points to.
TEST_F(CommandLine, ExportReplacesALinkPlantedUnderItsNameAndLeavesTheLinkedFile)
{
    const std::string photo = Photo("photo.jpg");
    const std::string victim = folder.Write("notes.txt", "precious");
    ASSERT_EQ(symlink(victim.c_str(), (photo + ".xml").c_str()), 0);
    ASSERT_EQ(Tagrove({"export", "--xml", photo}).status, 0);
    EXPECT_EQ(ReadWholeFile(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(photo + ".xml"));
    EXPECT_TRUE(ReadWholeFile(photo + ".xml").starts_with("<?xml"));
}

TEST_F(CommandLine, ValueTooLargeForAJpegSegmentSaysSo)
{
    const std::string photo = Photo("photo.jpg");
    const std::string before = ReadWholeFile(photo);
    // A JPEG segment gives its length in two bytes and so cannot exceed 65535; an Artist of 70000
    // characters does not fit whatever else the photo holds.
    const Outcome run = Tagrove({"set", photo, "/Exif/Image/Artist=" + std::string(70000, 'a')});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the metadata does not fit the image format's segment; the file was not changed"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadWholeFile(photo), before);
}

// The description contains a line break followed by text shaped like a record for Artist.
// Exporting it and importing the result must not turn that text into a tag.
TEST_F(CommandLine, CsvExportWritesLineBreaksAsSpacesAndSaysWhere)
{
    const std::string photo = Photo("photo.jpg");
    // Without the flattening, the caption's second line would be a record of its own.
    ASSERT_EQ(Tagrove({"set", photo, "/Exif/Image/Description=first line\r\n\"/Exif/Image/Artist\", \"Mallory"}).status,
              0);
    const Outcome exported = Tagrove({"export", "--csv", photo});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.err.find("/Exif/Image/Description: line breaks written as spaces"), std::string::npos)
        << exported.err;
    const std::string csv = ReadWholeFile(photo + ".txt");
    // CR and LF together become a single space. The inner quotes are written as they are, without
    // doubling, and the record ends with the exporter's own quote and CR LF.
    EXPECT_NE(csv.find("\"first line \"/Exif/Image/Artist\", \"Mallory\"\r\n"), std::string::npos) << csv;
    ASSERT_EQ(Tagrove({"import", "--csv", photo + ".txt", photo}).status, 0);
    // The import read the line as one Description record, so no Artist came out of it.
    EXPECT_EQ(Tagrove({"show", "--tsv", photo}).out.find("\tArtist\tMallory\n"), std::string::npos);
}

// An empty file gets a message of its own, apart from the one for files whose content is not
// recognised.
TEST_F(CommandLine, AnEmptyFileIsReportedAsEmptyNotAsAnInvalidArgument)
{
    const std::string empty = folder.Write("empty.jpg", "");
    const Outcome run = Tagrove({"show", empty});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(empty + ": the file is empty, so it is not an image"), std::string::npos) << run.err;
}

TEST_F(CommandLine, ExchangeFilesBeyondTheLimitAreRefusedUnparsed)
{
    const std::string photo = Photo("photo.jpg");
    const std::string before = ReadWholeFile(photo);
    // Each record is short, so no single value can trip a limit; only the size of the whole file
    // can.
    const std::string line = "\"/Iptc/Application/Keywords\", \"" + std::string(1000, 'k') + "\"\r\n";
    std::string manyLines;
    // The limit is 64 << 20 = 67108864 bytes and a line has 1034, so the loop ends after 64903
    // lines with 67109702 bytes, just 838 over.
    while (manyLines.size() <= (64u << 20))
        manyLines += line;
    const std::string file = folder.Write("huge.txt", manyLines);
    const Outcome run = Tagrove({"import", "--csv", file, photo});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(file + ": too large for an exchange file (more than 64 MB); nothing was imported"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadWholeFile(photo), before);
}

// Only a value that would be written is held to the limit, and only its record is skipped.
TEST_F(CommandLine, AnEditedValueBeyondTheLimitIsSkippedAndTheOtherRecordsApplied)
{
    const std::string photo = Photo("photo.jpg");
    // 70000 bytes, above the 64 KB (65536 bytes) allowed for one value.
    const std::string longArtist = std::string(70000, 'a');
    const struct {
        const char* format;
        std::string name;
        std::string content;
    } cases[] = {
        {"--csv", "long-value.txt",
         "\"/Exif/Image/Artist\", \"" + longArtist + "\"\r\n\"/Exif/Image/Copyright\", \"Mine\"\r\n"},
        {"--xml", "long-value.xml",
         "<ExifExport><ExifInfo><Property><tag>/Exif/Image/Artist</tag><type>ascii</type><count>1</count><Value>" +
             longArtist +
             "</Value></Property><Property><tag>/Exif/Image/Copyright</tag><type>ascii</type><count>1</count>"
             "<Value>Mine</Value></Property></ExifInfo></ExifExport>"},
    };
    for (const auto& c : cases) {
        const std::string file = folder.Write(c.name, c.content);
        const Outcome run = Tagrove({"import", c.format, file, photo});
        EXPECT_EQ(run.status, 0) << c.name << run.err;
        EXPECT_NE(run.err.find("skipped /Exif/Image/Artist: value too large to import (over 64 KB)"), std::string::npos)
            << run.err;
        const std::string shown = Tagrove({"show", "--tsv", photo}).out;
        EXPECT_NE(shown.find("\tCopyright\tMine"), std::string::npos) << c.name;
        // Eight letters are enough to find any remainder, so this also rules out that the value
        // was cut and stored.
        EXPECT_EQ(shown.find("aaaaaaaa"), std::string::npos) << c.name;
    }
}

// With several jobs images may finish in any order, but the output has to follow the command line.
// Each photo gets its own number as Artist so that its place can be found again.
TEST_F(CommandLine, BatchOutputKeepsTheOrderOfTheImagesWhateverTheJobs)
{
    std::vector<std::string> photos;
    for (int i = 0; i < 8; ++i) {
        photos.push_back(Photo("photo" + std::to_string(i) + ".jpg"));
        ASSERT_EQ(Tagrove({"set", photos.back(), "/Exif/Image/Artist=Artist " + std::to_string(i)}).status, 0);
    }
    for (const char* format : {"--tsv", "--json"}) {
        // Tagrove takes a braced list, which cannot be filled from a vector, so the eight photos
        // are written out. The run with one job is the reference for the run with two.
        const Outcome one = Tagrove({"show", format, "-j", "1", photos[0], photos[1], photos[2], photos[3], photos[4],
                                     photos[5], photos[6], photos[7]});
        const Outcome two = Tagrove({"show", format, "-j", "2", photos[0], photos[1], photos[2], photos[3], photos[4],
                                     photos[5], photos[6], photos[7]});
        EXPECT_EQ(two.out, one.out) << format;
        EXPECT_EQ(two.status, 0) << two.err;
        // Each photo's Artist must be found further on than the one before. The numbers stay below
        // ten, so "Artist 1" cannot match the start of a longer number.
        size_t previous = 0;
        for (int i = 0; i < 8; ++i) {
            const size_t at = one.out.find("Artist " + std::to_string(i));
            ASSERT_NE(at, std::string::npos) << format << " " << i;
            EXPECT_GT(at, previous) << format << " " << i;
            previous = at;
        }
    }
}

// The bad file stands between two good ones and two jobs are running. Both photos must be changed,
// and the closing count must name the failure.
TEST_F(CommandLine, AFailingImageInTheMiddleOfABatchStopsNoOtherAndIsCounted)
{
    const std::string first = Photo("first.jpg");
    const std::string text = folder.Write("text.jpg", "not a picture at all, just some words");
    const std::string last = Photo("last.jpg");
    const Outcome set = Tagrove({"set", "-j", "2", "/Exif/Image/Artist=Jane", "--", first, text, last});
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find(text + ": not a recognised image file"), std::string::npos) << set.err;
    EXPECT_NE(set.err.find("tagrove: 2 succeeded, 1 failed\n"), std::string::npos) << set.err;
    const Outcome show = Tagrove({"show", "--tsv", "--family", "Exif", first, last});
    EXPECT_EQ(show.status, 0) << show.err;
    // The first and the last match differ only if the row occurs at least twice, once for each
    // photo. If it were missing, both searches would return npos and the check would fail.
    EXPECT_NE(show.out.find("\tArtist\tJane\n"), show.out.rfind("\tArtist\tJane\n")) << show.out;
}

// Two argument orders are accepted: assignments, a double dash and then images, or a single image
// followed by its assignments.
TEST_F(CommandLine, SetTakesEveryArgumentAfterDoubleDashAsAnImageAndKeepsItsOldForm)
{
    // The equals sign makes the name look like an assignment; behind the double dash it must still
    // be read as an image.
    const std::string lookalike = Photo("Artist=Mallory.jpg");
    const std::string plain = Photo("plain.jpg");
    ASSERT_EQ(Tagrove({"set", "/Exif/Image/Artist=Jane", "/Exif/Image/Copyright=Jane 2024", "--", lookalike, plain})
                  .status,
              0);
    ASSERT_EQ(Tagrove({"set", plain, "/Exif/Image/Artist=John"}).status, 0);
    const Outcome lookalikeShown = Tagrove({"show", "--tsv", "--family", "Exif", lookalike});
    EXPECT_NE(lookalikeShown.out.find("\tArtist\tJane\n"), std::string::npos) << lookalikeShown.out;
    EXPECT_NE(lookalikeShown.out.find("\tCopyright\tJane 2024\n"), std::string::npos) << lookalikeShown.out;
    const Outcome plainShown = Tagrove({"show", "--tsv", "--family", "Exif", plain});
    EXPECT_NE(plainShown.out.find("\tArtist\tJohn\n"), std::string::npos) << plainShown.out;
    EXPECT_NE(plainShown.out.find("\tCopyright\tJane 2024\n"), std::string::npos) << plainShown.out;
}

// A list with one name per line could not hold a name containing a line break. A zero byte cannot
// occur in a path, so it separates any names.
TEST_F(CommandLine, ANulSeparatedListTakesAwkwardNames)
{
    const std::vector<std::string> photos = {Photo("two words.jpg"), Photo("line\nbreak.jpg"), Photo("-dash.jpg"),
                                             Photo("quote'd \"name\".JPG")};
    std::string list;
    // A char is appended here on purpose: the string literal "\0" would count as empty and add no
    // separator.
    for (const std::string& photo : photos)
        list += photo + '\0';
    const std::string listFile = folder.Write("list", list);
    const Outcome set = Tagrove({"set", "--files-from", listFile, "-0", "/Exif/Image/Artist=Ann"});
    ASSERT_EQ(set.status, 0) << set.err;
    for (const std::string& photo : photos) {
        const Outcome show = Tagrove({"show", "--tsv", "--", photo});
        EXPECT_NE(show.out.find("\tArtist\tAnn\n"), std::string::npos) << photo << show.err;
    }
}

// A dry run must go through set, clear and import without touching anything: the bytes of both
// photos and the list of names in the folder are compared after each.
TEST_F(CommandLine, DryRunLeavesEveryFileByteIdenticalAndSaysWhatWouldChange)
{
    const std::string first = Photo("first.jpg");
    const std::string second = Photo("second.jpg");
    // The export is made before Artist is set, so the exchange files differ from the photos and
    // the import below has something it would change.
    ASSERT_EQ(Tagrove({"export", "--xml", first, second}).status, 0);
    ASSERT_EQ(Tagrove({"set", "/Exif/Image/Artist=Jane", "--", first, second}).status, 0);
    const std::vector<std::string> names = NamesIn(folder.Path());
    const std::string firstBefore = ReadWholeFile(first), secondBefore = ReadWholeFile(second);
    const std::vector<std::vector<std::string>> runs = {
        {"set", "--dry-run", "/Exif/Image/Artist=John", "--", first, second},
        {"clear", "--dry-run", first, second},
        {"import", "--xml", "--each", "--dry-run", first, second},
    };
    // Builds the command itself because the arguments are in a vector, and joins both streams, so
    // the checks do not depend on which stream a message uses.
    for (const std::vector<std::string>& args : runs) {
        std::string command = "LC_ALL=C " + Quoted(TAGROVE_CLI);
        for (const std::string& arg : args)
            command += " " + Quoted(arg);
        FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
        std::string output;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << args[0] << output;
        EXPECT_NE(output.find("would change " + second + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("tagrove: dry run: 2 would change, 0 unchanged, 0 failed; no file was replaced\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(ReadWholeFile(first), firstBefore) << args[0];
        EXPECT_EQ(ReadWholeFile(second), secondBefore) << args[0];
        EXPECT_EQ(NamesIn(folder.Path()), names) << args[0];
    }
}

// A recursive run takes image files only, whatever the case of the extension: upper.JPG counts,
// while the text file and the leftover TAV file are passed over. With --each every image is paired
// with the exchange file named after it.
TEST_F(CommandLine, FoldersAreWalkedForImagesAndEachImportsItsOwnExchangeFile)
{
    const std::string upper = Photo("upper.JPG");
    std::filesystem::create_directory(folder.Path() + "/shoot");
    const std::string inner = Photo("shoot/inner.jpg");
    folder.Write("shoot/notes.txt", "not an image");
    folder.Write("shoot/TAVa1b2c3", "an interrupted save");
    ASSERT_EQ(Tagrove({"set", "/Exif/Image/Artist=Jane", "--", upper, inner}).status, 0);
    const Outcome exported = Tagrove({"export", "--xml", "-r", folder.Path()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // Fixes the order too: shoot/inner.jpg comes before upper.JPG. The fixture's stderr.txt lies
    // in the same folder and is not listed.
    EXPECT_EQ(exported.out, inner + ".xml\n" + upper + ".xml\n");
    // Removes the metadata first, so that an Artist found afterwards can only have come from the
    // exchange files.
    ASSERT_EQ(Tagrove({"clear", "-r", folder.Path()}).status, 0);
    const Outcome imported = Tagrove({"import", "--xml", "--each", "-r", folder.Path()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const Outcome show = Tagrove({"show", "--tsv", "--family", "Exif", "-r", folder.Path()});
    EXPECT_NE(show.out.find("\tArtist\tJane\n"), show.out.rfind("\tArtist\tJane\n")) << show.out;
}

// A dry run has to find out whether the new metadata fits, not just whether the assignment is well
// formed. Otherwise it would announce a change that the real run then refuses.
TEST_F(CommandLine, DryRunFailsWhereTheSaveWouldFail)
{
    const std::string photo = Photo("photo.jpg");
    const std::string before = ReadWholeFile(photo);
    const Outcome run = Tagrove({"set", "--dry-run", photo, "/Exif/Image/Artist=" + std::string(70000, 'a')});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.find("would change"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("the metadata does not fit the image format's segment"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("dry run: 0 would change, 0 unchanged, 1 failed"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(photo), before);
}

namespace {

// What tagrove prints on its standard error when that is a terminal, read until it ends; once the
// terminal shows `awaited`, `then` runs.
std::string TerminalErrorOf(const std::vector<std::string>& args, const std::string& awaited,
                            const std::function<void()>& then)
{
    // execv wants an array of char pointers closed by a null pointer. The pointers refer to the
    // strings in args, which stay in place until the child has been replaced. The array is built
    // before the fork, so the child has little left to do.
    std::vector<char*> argv{const_cast<char*>(TAGROVE_CLI)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int terminal = -1;
    // forkpty makes a new terminal the child's input, output and error. The child then sends its
    // standard output to /dev/null, so what arrives here is standard error alone. At the end the
    // child is killed in case it still runs, then waited for, so no process outlives the call.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        ::execv(TAGROVE_CLI, argv.data());
        ::_exit(127);
    }
    std::string shown;
    bool awaitedSeen = false;
    char buffer[256];
    // A batch that never finishes fails the test rather than hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    pollfd ready{terminal, POLLIN, 0};
    // poll returns after a second even when nothing arrives, so the deadline is checked also while
    // the program is silent.
    while (std::chrono::steady_clock::now() < deadline && ::poll(&ready, 1, 1000) >= 0) {
        if (!(ready.revents & (POLLIN | POLLHUP)))
            continue;
        // On Linux, reading a terminal whose other side has been closed fails with EIO instead of
        // returning 0, so an error here is the normal end of the output.
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, static_cast<size_t>(n));
        // Searches everything read so far, because the awaited text may be split between two
        // reads. The flag makes sure that the callback runs once, although the text stays in the
        // buffer.
        if (!awaitedSeen && shown.find(awaited) != std::string::npos) {
            awaitedSeen = true;
            then();
        }
    }
    ::close(terminal);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return shown;
}

// Another editor's lock on a photo: a batch that reaches it waits until it is released.
class HeldPhoto {
public:
    // O_CLOEXEC matters: a flock lock belongs to the open file, not to one descriptor. If a
    // tagrove started later inherited the descriptor, closing it here would not end the lock, and
    // the batch would wait for itself.
    explicit HeldPhoto(const std::string& path) : m_file(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        ::flock(m_file, LOCK_EX);
    }
    ~HeldPhoto() { Release(); }
    // Closing the descriptor gives up the lock. Setting it to -1 makes a second call do nothing,
    // so a test can release early and the destructor can still run.
    void Release()
    {
        if (m_file >= 0)
            ::close(m_file);
        m_file = -1;
    }

private:
    int m_file;
};

} // namespace

// The held photo keeps the batch running long enough for progress to appear. Once the line with
// one of three images done is seen, the lock is released and the batch can finish.
TEST_F(CommandLine, ABatchThatTakesLongShowsItsProgressOnATerminalAndClearsItAtTheEnd)
{
    const std::string first = Photo("first.jpg"), held = Photo("held.jpg"), last = Photo("last.jpg");
    HeldPhoto lock(held);
    const std::string shown = TerminalErrorOf({"set", "-j", "2", "/Exif/Image/Artist=Jane", "--", first, held, last},
                                              "\rtagrove: 1/3, 0 failed, ", [&] { lock.Release(); });
    EXPECT_NE(shown.find("\rtagrove: 1/3, 0 failed, "), std::string::npos) << shown;
    // ESC [K erases to the end of the line, so a shorter progress line leaves no remains of a
    // longer one.
    EXPECT_NE(shown.find(" images/s\x1b[K"), std::string::npos) << shown;
    // Guards the next check, where a shorter text would make size() - 4 wrap round.
    ASSERT_GE(shown.size(), 4u);
    // The last four bytes are a carriage return and ESC [K: the line is wiped, and the user's
    // prompt starts on an empty one.
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << shown;
    EXPECT_NE(Tagrove({"show", "--tsv", held}).out.find("\tArtist\tJane\n"), std::string::npos);
}

// The counterpart with standard error going to a file. The lock is held across the sleep so that
// the batch is still busy when progress would be due.
TEST_F(CommandLine, ABatchThatTakesLongPrintsNoProgressWhereStandardErrorIsNoTerminal)
{
    const std::string first = Photo("first.jpg"), held = Photo("held.jpg");
    HeldPhoto lock(held);
    FILE* run = Start({"set", "-j", "2", "/Exif/Image/Artist=Jane", "--", first, held});
    // Long enough for a progress line on a terminal.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    lock.Release();
    const Outcome outcome = Finish(run);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Nothing at all, which also means that a batch without failures prints no closing count.
    EXPECT_EQ(outcome.err, "");
}

namespace {

// One space between the columns of the exiv2 tool's output, whose widths vary.
std::string Squeezed(const std::string& text)
{
    // Drops a space when the last character kept is a space, so "a   b" becomes "a b". Tabs and
    // line ends stay, which lets a test still check where a line ends.
    std::string squeezed;
    for (char c : text) {
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
            squeezed += c;
    }
    return squeezed;
}

// A tagrove run whose standard output and error go into one pipe that the test reads or closes.
struct PipedRun {
    // The pid stays -1 when no process could be started, which the tests check before going on.
    // Whoever starts the run closes the output and waits for the pid.
    pid_t pid = -1;
    int output = -1;
};

// No shell stands between the test and tagrove, so the pid is that of the program itself: a signal
// sent to it arrives there, and the wait status is its own.
PipedRun StartPiped(const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(TAGROVE_CLI)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int ends[2];
    // With O_CLOEXEC the child loses its copy of the read end on exec. The test then holds the
    // only one, and closing it makes the program's writes fail. The copies that dup2 makes for
    // output and error do not carry the flag and stay open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::execv(TAGROVE_CLI, argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    // The write end has been closed in this process, so a reader here gets end of file once the
    // child is gone.
    return {child, ends[0]};
}

std::vector<std::string> TemporariesIn(const std::string& folder)
{
    std::vector<std::string> temporaries;
    for (const std::string& name : NamesIn(folder)) {
        // rfind with position 0 can match only at the start, which makes it a prefix test. TAV
        // begins the names of the files tagrove writes before they replace the real ones, so no
        // photo of these tests may start with it.
        if (name.rfind("TAV", 0) == 0)
            temporaries.push_back(name);
    }
    return temporaries;
}

} // namespace

// One /Mwg item stands for several fields in Exif, IPTC and XMP. Setting it must fill each of
// them, which exiv2 confirms for two photos of one batch.
TEST_F(CommandLine, CompositeItemsAreListedSetInEveryFormAndShownOnlyWhenAsked)
{
    const Outcome tags = Tagrove({"tags", "/Mwg"});
    ASSERT_EQ(tags.status, 0);
    EXPECT_EQ(std::count(tags.out.begin(), tags.out.end(), '\n'), 12);
    // A row gives the item's path, its kind and the fields behind it, separated by tabs.
    EXPECT_NE(tags.out.find("/Mwg/Creator\tlist\t/Exif/Image/Artist, /Iptc/Application/Byline, "
                            "/Xmp/Dublin Core Schema/Creator\t"),
              std::string::npos)
        << tags.out;

    const std::string one = Photo("one.jpg");
    const std::string two = Photo("two.jpg");
    // Each += adds one keyword. A comma does not split it, so "sand, dunes" stays a single entry.
    const Outcome set = Tagrove({"set", "/Mwg/Creator=Ann Other", "/Mwg/Keywords+=beach", "/Mwg/Keywords+=sand, dunes",
                                 "/Mwg/Rating=5", "--", one, two});
    ASSERT_EQ(set.status, 0) << set.err;
    for (const std::string& photo : {one, two}) {
        const std::string engine = Squeezed(OutputOf("exiv2 -PEIXkv '" + photo + "'"));
        // exiv2 joins the entries of an XMP list with a comma and a space, so the subject line
        // alone cannot show where an entry ends. The IPTC line, one per keyword, proves that
        // "sand, dunes" is a single one.
        for (const char* line : {"Exif.Image.Artist Ann Other",
                                 "Iptc.Application2.Byline Ann Other",
                                 "Xmp.dc.creator Ann Other",
                                 "Iptc.Application2.Keywords sand, dunes",
                                 "Xmp.dc.subject sunset, beach, sand, dunes",
                                 "Xmp.xmp.Rating 5"})
            EXPECT_NE(engine.find(line), std::string::npos) << line << "\n" << engine;
    }
    EXPECT_EQ(Tagrove({"show", "--tsv", one}).out.find("/Mwg/"), std::string::npos);
    EXPECT_NE(Tagrove({"show", "--tsv", "--mwg", one}).out.find("/Mwg/Keywords\tKeywords\tsunset; beach; sand, dunes\n"),
              std::string::npos);

    // The bad rating comes with a good title; as with plain tags, one refused assignment keeps the
    // other from being written.
    const Outcome refused = Tagrove({"set", one, "/Mwg/Rating=7", "/Mwg/Title=never"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("/Mwg/Rating: a rating is a number from 0 to 5"), std::string::npos) << refused.err;
    EXPECT_EQ(OutputOf("exiv2 -PXkv '" + one + "'").find("never"), std::string::npos);
}

// Unlike set, an import skips the record with the bad rating and applies the rest.
TEST_F(CommandLine, CsvImportSetsCompositeItems)
{
    const std::string photo = Photo("photo.jpg");
    const std::string file = folder.Write("mwg.txt", "\"/Mwg/Title\", \"Dusk\"\r\n\"/Mwg/Keywords\", \"Zoë\"\r\n"
                                                     "\"/Mwg/Keywords\", \"東京; sea\"\r\n\"/Mwg/Rating\", \"9\"\r\n");
    const Outcome run = Tagrove({"import", "--csv", file, photo});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("skipped /Mwg/Rating: a rating"), std::string::npos) << run.err;
    const std::string engine = Squeezed(OutputOf("exiv2 -PXkv '" + photo + "'"));
    // Two records make three keywords, since a semicolon separates entries within a value. The
    // list begins with the first imported word and not with the photo's own sunset, so a list in
    // an import replaces the old one.
    EXPECT_NE(engine.find("Xmp.dc.subject Zoë, 東京, sea"), std::string::npos) << engine;
    EXPECT_NE(engine.find("Xmp.dc.title lang=\"x-default\" Dusk"), std::string::npos) << engine;
}

TEST_F(CommandLine, SetRefusesTextsNoFormCanHoldAndWarnsWhereOnlyTheIptcCopyIsCut)
{
    const std::string photo = Photo("photo.jpg");
    const std::string before = ReadWholeFile(photo);
    // Texts that go straight to an IPTC dataset are refused when too long: the city has 34 bytes
    // and the dataset holds 32. Malformed dates and language tags are refused as well, for plain
    // and composite paths alike.
    const std::pair<const char*, const char*> refused[] = {
        {"/Mwg/DateCreated=2024:13:40 25:61:61", "/Mwg/DateCreated: a date is written YYYY:MM:DD"},
        {"/Iptc/Application/City=Saint-Remy-de-Provence-sur-Durance", "/Iptc/Application/City: 34 bytes, but this "
                                                                     "dataset holds at most 32"},
        {"/Iptc/Application/Keywords+=" "a keyword of more than sixty-four bytes, which IPTC cannot hold whole",
         "/Iptc/Application/Keywords: 69 bytes, but this dataset holds at most 64"},
        {"/Xmp/Dublin Core Schema/Title=Dusk; lang=../../x y", "\"../../x\" is not a language tag"},
        {"/Mwg/Title=Dusk; lang=../../x y", "\"../../x\" is not a language tag"},
    };
    for (const auto& [assignment, message] : refused) {
        const Outcome run = Tagrove({"set", photo, assignment});
        EXPECT_EQ(run.status, 1) << assignment;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadWholeFile(photo), before);

    const std::string keyword = "a keyword of more than sixty-four bytes, which IPTC cannot hold whole";
    // The same long keyword is accepted through /Mwg, because XMP can hold it whole; only the IPTC
    // copy is cut, and a warning says so. In Creator the quotes protect the first semicolon, so
    // the value has two entries: Smith; Jane and Doe, John.
    const Outcome cut = Tagrove({"set", photo, "/Mwg/Keywords+=" + keyword, "/Mwg/Creator=\"Smith; Jane\"; Doe, John"});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.err.find("/Mwg/Keywords: the IPTC dataset holds at most 64 bytes"), std::string::npos) << cut.err;
    const std::string engine = Squeezed(OutputOf("exiv2 -PEIXkv '" + photo + "'"));
    // Exif has one text field and keeps the quotes that separate the entries; XMP has a real list
    // and needs none. The last two elements are spelled as std::string so that all four have the
    // type the braced list needs.
    for (const std::string& line : {"Iptc.Application2.Keywords " + keyword.substr(0, 64) + "\n",
                                    "Xmp.dc.subject sunset, " + keyword + "\n",
                                    std::string("Exif.Image.Artist \"Smith; Jane\"; Doe, John\n"),
                                    std::string("Xmp.dc.creator Smith; Jane, Doe, John\n")})
        EXPECT_NE(engine.find(line), std::string::npos) << line << "\n" << engine;
    EXPECT_NE(Tagrove({"show", "--tsv", "--mwg", photo}).out.find("/Mwg/Creator\tCreator\t\"Smith; Jane\"; Doe, John\n"),
              std::string::npos);
}

// An item that cannot be determined is shown as unknown with the reason, so it is not mistaken for
// one that is missing. The photo still counts as shown, hence status 0.
TEST_F(CommandLine, ShowSaysWhichCompositeItemsAnUnreadablePacketLeavesUnknown)
{
    const Outcome run = Tagrove({"show", "--tsv", "--mwg", TAGROVE_TEST_DATA "/mwg/broken-xmp.jpg"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("/Mwg/City\tCity\t(unknown: the XMP packet could not be read)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("the XMP packet could not be read: "), std::string::npos) << run.err;
}

// Repeated records of one path: the last wins where the photo holds one value, a list gains them all.
TEST_F(CommandLine, CsvImportOfRepeatedRecordsKeepsOneEntryOfAValueAndAddsUpAList)
{
    const std::string photo = Photo("photo.jpg");
    const std::string file = folder.Write("repeated.txt",
                                          "\"/Exif/Image/Software\", \"Ann\"\r\n\"/Exif/Image/Software\", \"Bob\"\r\n"
                                          "\"/Iptc/Application/City\", \"Lyon\"\r\n\"/Iptc/Application/City\", \"Nice\"\r\n"
                                          "\"/Xmp/Adobe Photoshop/City\", \"Lyon\"\r\n\"/Xmp/Adobe Photoshop/City\", \"Nice\"\r\n"
                                          "\"/Xmp/Dublin Core Schema/Subject\", \"a\"\r\n"
                                          "\"/Xmp/Dublin Core Schema/Subject\", \"\"b; c\"; d\"\r\n"
                                          "\"/Mwg/Title\", \"One\"\r\n\"/Mwg/Title\", \"Two\"\r\n"
                                          "\"/Mwg/Creator\", \"\"Smith; Jane\"\"\r\n\"/Mwg/Creator\", \"Doe, John\"\r\n"
                                          "\"/Iptc/Application/ProvinceState\", \"Provence-Alpes-Cote d'Azur region\"\r\n");
    const Outcome run = Tagrove({"import", "--csv", file, photo});
    ASSERT_EQ(run.status, 0) << run.err;
    // ProvinceState has 33 bytes, one more than its dataset holds, so that record is skipped while
    // all others are applied.
    for (const char* said : {"/Exif/Image/Software holds one value: 1 earlier records replaced by the last",
                             "/Xmp/Adobe Photoshop/City holds one value: 1 earlier records replaced by the last",
                             "/Mwg/Title holds one value: 1 earlier records replaced by the last",
                             "skipped /Iptc/Application/ProvinceState: 33 bytes, but this dataset holds at most 32"})
        EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
    const std::string engine = OutputOf("exiv2 -PEIXkv '" + photo + "'");
    // Counts entries of a key in the exiv2 output. The space after the key keeps a longer key with
    // the same beginning from being counted.
    const auto count = [&](const std::string& key) {
        size_t n = 0;
        for (size_t at = engine.find(key + " "); at != std::string::npos; at = engine.find(key + " ", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Exif.Image.Software"), 1u) << engine;
    EXPECT_EQ(count("Iptc.Application2.City"), 1u) << engine;
    EXPECT_EQ(count("Xmp.photoshop.City"), 1u) << engine;
    const std::string squeezed = Squeezed(engine);
    // Fields with one value hold the last record, and the lists hold all of them: Subject gets a
    // from the first record and the two entries "b; c" and d from the second. Title also reaches
    // the IPTC ObjectName.
    for (const char* line : {"Exif.Image.Software Bob\n", "Exif.Image.Artist \"Smith; Jane\"; Doe, John\n",
                             "Iptc.Application2.City Nice\n",
                             "Xmp.photoshop.City Nice\n", "Xmp.dc.subject a, b; c, d\n", "Xmp.dc.title lang=\"x-default\" Two\n",
                             "Iptc.Application2.ObjectName Two\n"})
        EXPECT_NE(squeezed.find(line), std::string::npos) << line << "\n" << squeezed;
}

// Each run is interrupted once a temporary file exists, so the signal lands in the middle of writes.
TEST_F(CommandLine, BatchesInterruptedByASignalLeaveNoTemporaryFile)
{
    // The empty element at index 3 is filled with a new Artist on each run, so that every run has
    // something to write. The photos start at index 5.
    std::vector<std::string> args{"set", "-j", "4", "", "--"};
    for (int i = 0; i < 16; ++i)
        args.push_back(Photo("photo" + std::to_string(i) + ".jpg"));
    constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    int interrupted = 0;
    for (int run = 0; run < 50; ++run) {
        args[3] = "/Exif/Image/Artist=run " + std::to_string(run);
        const PipedRun child = StartPiped(args);
        ASSERT_GT(child.pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls without sleeping, to catch the short time in which a temporary file exists. The
        // loop also ends when the program has finished by itself or after 20 seconds.
        while (TemporariesIn(folder.Path()).empty() && std::chrono::steady_clock::now() < deadline &&
               ::waitpid(child.pid, nullptr, WNOHANG) == 0) {
        }
        // Spreads the signal over the first millisecond, the same way each time the test runs: run
        // 1 waits 37 microseconds, run 27 waits 999 and run 28 starts over at 36.
        std::this_thread::sleep_for(std::chrono::microseconds(run * 37 % 1000));
        ::kill(child.pid, kSignals[run % 3]);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ::close(child.output);
        // Counts runs that the signal ended. A run that exits normally is not counted, and status
        // starts at 0 so that it reads as a normal exit if nothing is filled in.
        interrupted += WIFSIGNALED(status) ? 1 : 0;
        ASSERT_EQ(TemporariesIn(folder.Path()), std::vector<std::string>()) << "run " << run;
    }
    // Some runs may finish before the signal arrives; at least half must really have been
    // interrupted, or the test would show little.
    EXPECT_GE(interrupted, 25);
    // However often the saves were cut off, each photo must still be a readable image.
    for (size_t i = 5; i < args.size(); ++i)
        EXPECT_EQ(Tagrove({"show", "--tsv", args[i]}).status, 0) << args[i];
}

// Plays the part of a reader such as head, which takes a little output and goes away. The program
// must notice, clean up and end by itself.
TEST_F(CommandLine, AnOutputClosedEarlyStopsTheBatchWithoutTemporaryFiles)
{
    std::vector<std::string> args{"export", "--xml", "-j", "4", "--"};
    for (int i = 0; i < 40; ++i)
        args.push_back(Photo("photo" + std::to_string(i) + ".jpg"));
    const PipedRun child = StartPiped(args);
    ASSERT_GT(child.pid, 0);
    char first;
    // One byte proves that the export has begun to report; with 40 photos there is more to print
    // after the pipe is closed.
    ASSERT_EQ(::read(child.output, &first, 1), 1);
    ::close(child.output);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    // An ordinary exit is required: a program ended by SIGPIPE would have had no chance to remove
    // its temporary files.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(TemporariesIn(folder.Path()), std::vector<std::string>());
    // Index 5 is the first photo. Its exchange file must have been written in full view of the
    // early stop, not left out or empty.
    EXPECT_EQ(ReadWholeFile(args[5] + ".xml").substr(0, 5), "<?xml");
}

// The same link is offered in two ways. With --each tagrove derives the name itself and refuses a
// link there; a name typed by the user is followed.
TEST_F(CommandLine, ImportEachRefusesALinkPlantedAtTheExchangeFileButFollowsANameTheUserGives)
{
    const std::string photo = Photo("photo.jpg");
    const std::string secret = folder.Write("secret.txt", "\"/Exif/Image/Artist\", \"the secret\"\r\n");
    ::chmod(secret.c_str(), 0600);
    ASSERT_EQ(::symlink(secret.c_str(), (photo + ".txt").c_str()), 0);

    const Outcome each = Tagrove({"import", "--csv", "--each", photo});
    EXPECT_EQ(each.status, 1);
    EXPECT_NE(each.err.find(photo + ".txt: is a symbolic link; an image's own exchange file must be a regular file"),
              std::string::npos)
        << each.err;
    // The linked file holds a valid record, so its text would be in the photo if the link had been
    // read.
    EXPECT_EQ(ReadWholeFile(photo).find("the secret"), std::string::npos);

    const Outcome named = Tagrove({"import", "--csv", photo + ".txt", photo});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(ReadWholeFile(photo).find("the secret"), std::string::npos);
}

// Mixes a repeatable dataset, which keeps both records, with a tag held once, for which 2500
// records come in. Numbers run from 0 to 2499, so the last replaces 2499 earlier ones.
TEST_F(CommandLine, ATagHeldOnceKeepsItsLastRecordAndTheReportSaysEarlierOnesWereReplaced)
{
    const std::string photo = Photo("photo.jpg");
    std::string records = "\"/Iptc/Application/Keywords\", \"sea\"\r\n\"/Iptc/Application/Keywords\", \"sky\"\r\n";
    for (int i = 0; i < 2500; ++i)
        records += "\"/Exif/Image/Artist\", \"artist " + std::to_string(i) + "\"\r\n";
    const std::string file = folder.Write("records.txt", records);

    const Outcome run = Tagrove({"import", "--csv", file, photo});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("/Exif/Image/Artist holds one value: 2499 earlier records replaced by the last"),
              std::string::npos)
        << run.err;
    // A second save of another tag, so that the checks below see the entries after the photo has
    // been rewritten once more.
    ASSERT_EQ(Tagrove({"set", photo, "/Exif/Image/Copyright=Jane"}).status, 0);
    const std::string shown = Tagrove({"show", "--tsv", photo}).out;
    EXPECT_NE(shown.find("\tArtist\tartist 2499\n"), std::string::npos) << shown;
    // The first and the last match are the same place, so there is exactly one Artist row.
    EXPECT_EQ(shown.find("\tArtist\t"), shown.rfind("\tArtist\t")) << shown;
    EXPECT_NE(shown.find("\tKeywords\tsea\n/Iptc/Application/Keywords\tKeywords\tsky\n"), std::string::npos) << shown;
}

// Run as a user who may read but not write the photo or its folder (root drops to "nobody").
TEST_F(CommandLine, DryRunRefusesWhatTheRealRunRefusesForPermissions)
{
    ::chmod(folder.Path().c_str(), 0755);
    const std::string photo = Photo("photo.jpg");
    ::chmod(photo.c_str(), 0444);
    // Permission bits do not hold root back, so under root the command is run as user 65534, who
    // owns neither the photo nor the folder.
    const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // An ordinary user owns the folder and could still create files in it, so its write permission
    // is taken away. It is given back at the end of the test, as the folder's content could not be
    // removed otherwise.
    if (::geteuid() != 0)
        ::chmod(folder.Path().c_str(), 0555);
    // The dry run comes first and the real one second; both must give the same refusal. Messages
    // go into the pipe, since the shell could not create an error file in a folder closed for
    // writing.
    for (const std::string& dryRun : {std::string("--dry-run "), std::string()}) {
        const std::string command = asUser + Quoted(TAGROVE_CLI) + " set " + dryRun + "/Exif/Image/Artist=Jane -- " +
                                    Quoted(photo) + " 2>&1";
        const std::string output = OutputOf(command);
        EXPECT_NE(output.find(photo + ": Permission denied"), std::string::npos) << command << "\n" << output;
        EXPECT_EQ(output.find("would change " + photo), std::string::npos) << output;
    }
    ::chmod(folder.Path().c_str(), 0755);
}
