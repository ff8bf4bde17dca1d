// Texts meant for people, in the user's language where the "tagrove" catalogue has them.
#pragma once

#include <string>
#include <string_view>

namespace TAVLib {

// The text in the language of the user's LC_MESSAGES, else as given. A printf format stays one, so
// the compiler checks the arguments against the English one.
const char* Translate(const char* english) __attribute__((format_arg(1)));
// Marks a text kept in a table for the catalogue; Translate it where it is shown.
constexpr const char* ToTranslate(const char* english) { return english; }

// Makes Translate read the catalogues of a program: those of a build tree (a "locale" folder beside
// the program) before the installed ones, so that a program runs in its language before installing.
// Texts come out in UTF-8 whatever the locale's character set.
void BindTranslations(std::string_view installedFolder);
// Makes Translate read the catalogues of folder, in UTF-8.
void BindTranslationsTo(const std::string& folder);
// The folder the catalogues are read from: LANG/LC_MESSAGES/tagrove.mo below it.
std::string TranslationsFolder();

} // namespace TAVLib
