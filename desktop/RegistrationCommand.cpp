/*
 * Turns the register and unregister command lines into calls of Register and Unregister, and their
 * results into an exit status: 0 for success, 1 for a failure told on stderr, 2 for wrong
 * arguments. Both commands set the language first, so that even the usage text can be translated,
 * then let the arguments choose the folders to work on.
 */
#include "desktop/RegistrationCommand.h"

#include "core/TavTranslate.h"
#include "desktop/Registration.h"
#include "desktop/Translations.h"

#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

using TAVLib::Translate;

// No options, or --system for all users.
std::optional<RegistrationFolders> ParseScope(std::span<const std::string> args, const char* command)
{
    if (args.empty())
        return RegistrationFolders::ForCurrentUser();
    if (args.size() == 1 && args[0] == "--system")
        return RegistrationFolders::ForAllUsers();
    std::fprintf(stderr, Translate("usage: tagrove-desktop %s [--system]\n"), command);
    return std::nullopt;
}

int Report(TAVLib::TavResult result, const QString& error)
{
    if (TAVLib::Succeeded(result))
        return 0;
    std::fprintf(stderr, "tagrove-desktop: %s\n", error.toLocal8Bit().constData());
    return 1;
}

} // namespace

int RunRegister(std::span<const std::string> args)
{
    UseUsersLanguage();
    const std::optional<RegistrationFolders> folders = ParseScope(args, "register");
    if (!folders)
        return 2;
    std::error_code error;
    // The link names the running executable by its full path, which Register needs because the
    // menu entries start the program from any folder. The error_code overload reports a failure
    // here instead of throwing.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, Translate("tagrove-desktop: cannot find its own path: %s\n"), error.message().c_str());
        return 1;
    }
    QString message;
    // Report takes message by reference and reads it only after Register has returned, so it sees
    // the text Register wrote, whatever the order of the arguments.
    const int status = Report(Register(binary.string(), *folders, message), message);
    if (status != 0)
        return status;
    std::printf(Translate("Registered %s for the file managers under %s\n"), binary.c_str(),
                folders->dataHome.toLocal8Bit().constData());
    const std::pair<const char*, QString> extensions[] = {
        {Translate("Left out the Thunar actions: the installed extension %s adds the menu and the page\n"),
         folders->extensions.thunar},
        {Translate("Left out the Nemo actions: the installed extension %s adds the menu and the page\n"),
         folders->extensions.nemo},
        {Translate("Left out the Nautilus scripts: the installed extension %s adds the menu and the page\n"),
         folders->extensions.nautilus}};
    // Each format holds one %s for the module path. An empty path means no extension is installed,
    // so nothing was left out.
    for (const auto& [format, module] : extensions)
        if (!module.isEmpty())
            std::printf(format, module.toLocal8Bit().constData());
    return 0;
}

int RunUnregister(std::span<const std::string> args)
{
    UseUsersLanguage();
    const std::optional<RegistrationFolders> folders = ParseScope(args, "unregister");
    if (!folders)
        return 2;
    // Without the record there is nothing to undo, so a repeated unregister still succeeds.
    if (!QFileInfo::exists(RegistrationManifestPath(*folders))) {
        std::fputs(Translate("Tagrove is not registered here: nothing to remove\n"), stdout);
        return 0;
    }
    QString message;
    return Report(Unregister(*folders, message), message);
}
