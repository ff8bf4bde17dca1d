// tagrove-desktop: the Properties window and the file managers' commands, in a process of their own.
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return 0;
}
