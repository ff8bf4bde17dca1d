#include "extensions/fmcore/PageTexts.h"

#include "extensions/fmcore/PageData.h"

#include <libintl.h>

#include <mutex>

#ifndef TAGROVE_LOCALE_DIR
#error TAGROVE_LOCALE_DIR names the folder the catalogues are installed in
#endif

void BindPageCatalogue()
{
    static std::once_flag bound;
    std::call_once(bound, [] {
        bindtextdomain("tagrove", TAGROVE_LOCALE_DIR);
        bind_textdomain_codeset("tagrove", "UTF-8");
    });
}

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string text;
    size_t next = 0;
    const auto argument = [&](size_t index) { return index < arguments.size() ? arguments.begin()[index] : ""; };
    for (size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != '%' || at + 1 == pattern.size()) {
            text += pattern[at];
        } else if (pattern[at + 1] == 's') {
            text += argument(next++);
            ++at;
        } else if (pattern[at + 1] == '%') {
            text += '%';
            ++at;
        } else if (pattern.substr(at + 2, 2) == "$s" && pattern[at + 1] >= '1' && pattern[at + 1] <= '9') {
            text += argument(static_cast<size_t>(pattern[at + 1] - '1'));
            at += 3;
        } else {
            text += '%';
        }
    }
    return text;
}

std::string ReadOnlyText(std::string_view name, std::string_view reason)
{
    return FillIn(TAVLib::Translate("The metadata of %s can be read but not edited: %s"), {name, reason});
}

std::string FamilyTabTitle(std::string_view family)
{
    return family == SummaryFamily ? TAVLib::Translate("Summary") : std::string(family);
}
