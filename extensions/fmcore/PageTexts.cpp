/*
 * Builds the sentences and tab titles that the pages share. The catalogue has to be bound before a
 * text is translated, and the once flag lets every module ask for that.
 */
#include "extensions/fmcore/PageTexts.h"

#include "extensions/fmcore/PageData.h"

#include <mutex>

#ifndef TAGROVE_LOCALE_DIR
#error TAGROVE_LOCALE_DIR names the folder the catalogues are installed in
#endif

void BindPageCatalogue()
{
    static std::once_flag bound;
    std::call_once(bound, [] { TAVLib::BindTranslationsTo(TAGROVE_LOCALE_DIR); });
}

std::string ReadOnlyText(std::string_view name, std::string_view reason)
{
    return TAVLib::Substitute(TAVLib::Translate("The metadata of %1 can be read but not edited: %2"), {name, reason});
}

std::string FamilyTabTitle(std::string_view family)
{
    // Only the displayed text is translated; the family keeps its fixed title, which other code
    // compares against.
    return family == SummaryFamily ? TAVLib::Translate("Summary") : std::string(family);
}
