// The pages' texts for people, in the user's language through the "tagrove" catalogue
// (TAVLib::Translate), filled in with TAVLib::Substitute.
#pragma once

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"

#include <string>
#include <string_view>

// Points the catalogue at the install folder and makes it give UTF-8 whatever the locale. A module
// calls it when the file manager loads it, before any text is shown; later calls do nothing.
void BindPageCatalogue();

// The line of a page whose file can be read but not saved; name is the file's name.
std::string ReadOnlyText(std::string_view name, std::string_view reason);

// The tab of a family: the summary's in the user's language, the others by their registry titles.
std::string FamilyTabTitle(std::string_view family);
