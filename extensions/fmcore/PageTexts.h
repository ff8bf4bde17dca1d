// The pages' texts for people, in the user's language through the "tagrove" catalogue
// (TAVLib::Translate), and filled in as a translation may need.
#pragma once

#include "core/TavTranslate.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Points the catalogue at the install folder and makes it give UTF-8 whatever the locale. A module
// calls it when the file manager loads it, before any text is shown; later calls do nothing.
void BindPageCatalogue();

// pattern with each "%s" replaced by the next argument, each "%N$s" by the Nth (a translation may put
// them in another order) and "%%" by "%".
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// The line of a page whose file can be read but not saved; name is the file's name.
std::string ReadOnlyText(std::string_view name, std::string_view reason);

// The tab of a family: the summary's in the user's language, the others by their registry titles.
std::string FamilyTabTitle(std::string_view family);
