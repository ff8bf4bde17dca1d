// tagrove-desktop: the Properties window and the file managers' commands, in a process of their own.
#include "shell/PropertiesCommand.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("properties"))
        return RunProperties(args.mid(1));
    std::fputs("usage: tagrove-desktop properties [--screenshot OUT.png | --screenshot-editor OUT.png] "
               "[--tab FAMILY] IMAGE\n",
               stderr);
    return 2;
}
