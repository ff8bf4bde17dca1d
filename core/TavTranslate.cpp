/*
 * Looks texts up in one gettext domain and chooses the folder its catalogues come from; call a
 * bind function before texts are translated.
 */
#include "core/TavTranslate.h"

#include <filesystem>
#include <libintl.h>
#include <string>
#include <system_error>

namespace TAVLib {

namespace {

constexpr const char* kDomain = "tagrove";

} // namespace

const char* Translate(const char* english) { return dgettext(kDomain, english); }

void BindTranslations(std::string_view installedFolder)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path built = program.parent_path() / "locale";
    // A failed symlink read leaves program empty, which would make built a relative "locale";
    // testing error first avoids that.
    BindTranslationsTo(!error && std::filesystem::is_directory(built, error) ? built.string() : std::string(installedFolder));
}

void BindTranslationsTo(const std::string& folder)
{
    bindtextdomain(kDomain, folder.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

// A null folder queries the binding without changing it.
std::string TranslationsFolder() { return bindtextdomain(kDomain, nullptr); }

} // namespace TAVLib
