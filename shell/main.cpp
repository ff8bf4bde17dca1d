// tagrove-desktop: the Properties window and the file managers' commands, in a process of their own.
#include "shell/EditCommand.h"
#include "shell/InvokeCommand.h"
#include "shell/PropertiesCommand.h"
#include "shell/QtShellUi.h"
#include "shell/RegistrationCommand.h"

#include <QApplication>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // Taken before QApplication, which removes its own options (-style, -platform ...) from argv:
    // a file may have such a name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string command = args.empty() ? std::string() : args.front();
    const std::span<const std::string> rest = args.empty() ? std::span<const std::string>() : std::span(args).subspan(1);

    // Registration needs no display.
    if (command == "register")
        return RunRegister(rest);
    if (command == "unregister")
        return RunUnregister(rest);

    QApplication app(argc, argv);
    if (command == "invoke") {
        QtShellUi ui;
        return RunInvoke(rest, ui);
    }
    if (command == "properties")
        return RunProperties(rest);
    if (command == "edit")
        return RunEdit(rest);
    std::fputs("usage: tagrove-desktop properties [--screenshot OUT.png | --screenshot-editor OUT.png] "
               "[--tab FAMILY] [--] IMAGE\n"
               "       tagrove-desktop edit [--] IMAGE\n"
               "       tagrove-desktop invoke export-xml|export-csv|import-xml|import-csv|clear [--] FILE...\n"
               "       tagrove-desktop register|unregister [--system]\n",
               stderr);
    return 2;
}
