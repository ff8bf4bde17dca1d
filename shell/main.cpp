// tagrove-desktop: the Properties window and the file managers' commands, in a process of their own.
#include "shell/PropertiesCommand.h"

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
    const auto rest = args.empty() ? std::span<const std::string>() : std::span(args).subspan(1);

    QApplication app(argc, argv);
    if (command == "properties")
        return RunProperties(rest);
    std::fputs("usage: tagrove-desktop properties [--screenshot OUT.png | --screenshot-editor OUT.png] "
               "[--tab FAMILY] IMAGE\n",
               stderr);
    return 2;
}
