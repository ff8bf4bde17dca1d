// The command line in the user's language: German from the catalogue the build compiled, English
// for a language without one; the tag list, and the summary's keys where scripts read them, the same
// in every language.
#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Asks the C library to build the locale and takes a null result as proof that the machine lacks
// it. The process's own locale stays unchanged, and the object is freed because only its existence
// matters.
bool HasGermanLocale()
{
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    if (german)
        freelocale(german);
    return german != nullptr;
}

// stdout and stderr of tagrove run with only LANG naming the language.
std::string TagroveIn(const std::string& lang, const std::string& args)
{
    // LC_ALL, LC_MESSAGES and LANGUAGE would each override LANG for messages, so they are removed
    // from the child's environment. The arguments go into the shell command as they are, so
    // callers must quote the paths in them.
    return OutputOf("env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=" + lang + " '" TAGROVE_CLI "' " + args + " 2>&1");
}

// The texts expected from one locale. The first is compared with the whole output, the other two
// are searched for because the file's path comes before them.
struct LanguageCase {
    const char* lang;
    const char* unknownGroup;
    const char* notAnImage;
    const char* unknownTag;
};

const std::string kGpsPhoto = TAGROVE_TEST_DATA "/samples/cameras/gps_DSCN0010.jpg";

} // namespace

TEST(Translation, MessagesAreInTheUsersLanguageAndInEnglishWhereItHasNoCatalogue)
{
    if (!HasGermanLocale())
        GTEST_SKIP() << "de_DE.UTF-8 is not generated (tools/install-deps.sh makes it)";
    ScratchFolder folder;
    const std::string text = folder.Path() + "/text.jpg";
    // The name says JPEG but the content is plain text, so the message has to come from looking at
    // the content.
    std::ofstream(text) << "not a picture at all";
    const std::string photo = folder.Path() + "/photo.jpg";
    // The loop runs "set" on this copy, so the shared sample cannot change whatever the command
    // does.
    std::filesystem::copy_file(kGpsPhoto, photo);
    const LanguageCase cases[] = {
        {"de_DE.UTF-8", "tagrove: kein Tag und keine Gruppe unter '/Nowhere'\n", ": keine erkannte Bilddatei\n",
         ": /Exif/Nowhere: dieses Tag gibt es nicht\n"},
        // Not generated on the test machines: the C locale, so English.
        {"fr_FR.UTF-8", "tagrove: no tag or group at '/Nowhere'\n", ": not a recognised image file\n",
         ": /Exif/Nowhere: no such tag\n"},
        {"C.UTF-8", "tagrove: no tag or group at '/Nowhere'\n", ": not a recognised image file\n",
         ": /Exif/Nowhere: no such tag\n"},
    };
    for (const LanguageCase& each : cases) {
        EXPECT_EQ(TagroveIn(each.lang, "tags /Nowhere"), each.unknownGroup) << each.lang;
        EXPECT_NE(TagroveIn(each.lang, "show '" + text + "'").find(each.notAnImage), std::string::npos) << each.lang;
        EXPECT_NE(TagroveIn(each.lang, "set '" + photo + "' /Exif/Nowhere=1").find(each.unknownTag), std::string::npos)
            << each.lang;
    }
    // The heading is translated while the command name "show" below it stays as typed.
    EXPECT_NE(TagroveIn("de_DE.UTF-8", "--help").find("Befehle:\n  show"), std::string::npos);
}

TEST(Translation, TagListsStayAsTheEngineGivesThemInGerman)
{
    if (!HasGermanLocale())
        GTEST_SKIP() << "de_DE.UTF-8 is not generated (tools/install-deps.sh makes it)";
    const std::string english = TagroveIn("C.UTF-8", "tags /Exif/Gps");
    // Without this check, two equal error messages would satisfy the comparison below.
    EXPECT_NE(english.find("/Exif/Gps/Latitude\t"), std::string::npos);
    EXPECT_EQ(TagroveIn("de_DE.UTF-8", "tags /Exif/Gps"), english);
}

TEST(Translation, TheSummaryReadsInGermanWhileItsKeysStayAsScriptsReadThem)
{
    if (!HasGermanLocale())
        GTEST_SKIP() << "de_DE.UTF-8 is not generated (tools/install-deps.sh makes it)";
    const std::string shown = TagroveIn("de_DE.UTF-8", "show --family Summary '" + kGpsPhoto + "'");
    // The leading line breaks and spaces tie each label to the start of a line at its exact
    // indent. The values must follow German usage too: a decimal comma, and O for east.
    for (const char* line : {"\n  Übersicht\n", "\n      Kamera ", "\n      Belichtung ",
                             " 1/75 s · f/5,9 · ISO 64 · 24 mm (entspricht 112 mm Kleinbild)\n",
                             "\n      Ort ", " 43,467448° N, 11,885127° O\n", "\n      Karte "})
        EXPECT_NE(shown.find(line), std::string::npos) << line << " in\n" << shown;
    // In JSON only the label is translated; the key stays "Camera".
    EXPECT_NE(TagroveIn("de_DE.UTF-8", "show --json --family Summary '" + kGpsPhoto + "'")
                  .find("{\"key\": \"Camera\", \"label\": \"Kamera\", \"value\": \"NIKON COOLPIX P6000\"}"),
              std::string::npos);
    // The tab-separated form has no German label at all: path and name are both the English ones.
    EXPECT_NE(TagroveIn("de_DE.UTF-8", "show --tsv --family Summary '" + kGpsPhoto + "'")
                  .find("/Summary/Camera\tCamera\tNIKON COOLPIX P6000\n"),
              std::string::npos);
}
