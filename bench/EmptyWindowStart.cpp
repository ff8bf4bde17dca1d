// The yardstick for the desktop window's start: an empty Qt Widgets window that starts, paints,
// saves its pixels as tagrove-desktop's screenshot mode does, and exits.
#include "desktop/WhenPainted.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    WhenFirstPainted(window, [&window, out] { QApplication::exit(window.grab().save(out, "PNG") ? 0 : 1); });
    window.show();
    return QApplication::exec();
}
