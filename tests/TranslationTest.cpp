// The command line in the user's language: German from the catalogue the build compiled, English
// for a language without one, and the tag list the same in every language.
#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>

namespace {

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
    return OutputOf("env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=" + lang + " '" TAGROVE_CLI "' " + args + " 2>&1");
}

struct LanguageCase {
    const char* lang;
    const char* unknownGroup;
    const char* notAnImage;
};

} // namespace

TEST(Translation, MessagesAreInTheUsersLanguageAndInEnglishWhereItHasNoCatalogue)
{
    if (!HasGermanLocale())
        GTEST_SKIP() << "de_DE.UTF-8 is not generated (tools/install-deps.sh makes it)";
    ScratchFolder folder;
    const std::string text = folder.Path() + "/text.jpg";
    std::ofstream(text) << "not a picture at all";
    const LanguageCase cases[] = {
        {"de_DE.UTF-8", "tagrove: kein Tag und keine Gruppe unter '/Nowhere'\n", ": keine erkannte Bilddatei\n"},
        // Not generated on the test machines: the C locale, so English.
        {"fr_FR.UTF-8", "tagrove: no tag or group at '/Nowhere'\n", ": not a recognised image file\n"},
        {"C.UTF-8", "tagrove: no tag or group at '/Nowhere'\n", ": not a recognised image file\n"},
    };
    for (const LanguageCase& each : cases) {
        EXPECT_EQ(TagroveIn(each.lang, "tags /Nowhere"), each.unknownGroup) << each.lang;
        EXPECT_NE(TagroveIn(each.lang, "show '" + text + "'").find(each.notAnImage), std::string::npos) << each.lang;
    }
    EXPECT_NE(TagroveIn("de_DE.UTF-8", "--help").find("Befehle:\n  show"), std::string::npos);
}

TEST(Translation, TagListsStayAsTheEngineGivesThemInGerman)
{
    if (!HasGermanLocale())
        GTEST_SKIP() << "de_DE.UTF-8 is not generated (tools/install-deps.sh makes it)";
    const std::string english = TagroveIn("C.UTF-8", "tags /Exif/Gps");
    EXPECT_NE(english.find("/Exif/Gps/Latitude\t"), std::string::npos);
    EXPECT_EQ(TagroveIn("de_DE.UTF-8", "tags /Exif/Gps"), english);
}
