// tagrove-desktop: the Properties window and the file managers' commands, in a process of their own.
#include "BuildInfo.h"
#include "core/TavTranslate.h"
#include "desktop/DesktopSettings.h"
#include "desktop/EditCommand.h"
#include "desktop/InvokeCommand.h"
#include "desktop/PropertiesCommand.h"
#include "desktop/QtShellUi.h"
#include "desktop/RegistrationCommand.h"
#include "desktop/Translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <clocale>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

const char* Usage()
{
    return TAVLib::Translate("usage: tagrove-desktop properties [--screenshot OUT.png | --screenshot-editor OUT.png] "
                             "[--tab FAMILY] [--] IMAGE\n"
                             "       tagrove-desktop edit [--] IMAGE\n"
                             "       tagrove-desktop invoke export-xml|export-csv|import-xml|import-csv|clear [--] FILE...\n"
                             "       tagrove-desktop register|unregister [--system]\n"
                             "       tagrove-desktop --help | --version\n");
}

// The usage, and where Help finds its page for this user, so that a missing page shows without a window.
int PrintHelp()
{
    UseUsersLanguage();
    std::fputs(Usage(), stdout);
    const QString page = QDir(HelpFolder(ReadDesktopSettings())).filePath(QStringLiteral("TagroveFree.html"));
    std::printf(QFileInfo(page).isFile() ? TAVLib::Translate("\nhelp page: %s\n")
                                         : TAVLib::Translate("\nhelp page: %s (not found)\n"),
                page.toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Taken before QApplication, which removes its own options (-style, -platform ...) from argv:
    // a file may have such a name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string command = args.empty() ? std::string() : args.front();
    const std::span<const std::string> rest = args.empty() ? std::span<const std::string>() : std::span(args).subspan(1);

    if (command == "--help" || command == "-h")
        return PrintHelp();
    if (command == "--version") {
        std::printf("tagrove-desktop %.*s\n", int(TagroveVersion.size()), TagroveVersion.data());
        return 0;
    }
    // Registration needs no display.
    if (command == "register")
        return RunRegister(rest);
    if (command == "unregister")
        return RunUnregister(rest);

    QApplication app(argc, argv);
    // Qt took the user's locale for everything: the numbers the library reads and writes keep C's form.
    std::setlocale(LC_NUMERIC, "C");
    InstallTranslations(app);
    if (command == "invoke") {
        QtShellUi ui;
        return RunInvoke(rest, ui);
    }
    if (command == "properties")
        return RunProperties(rest);
    if (command == "edit")
        return RunEdit(rest);
    std::fputs(Usage(), stderr);
    return 2;
}
