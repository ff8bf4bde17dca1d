// Prints the applications KDE offers for a MIME type, first the one Dolphin opens such files with.
#include <KApplicationTrader>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: KdeOffers MIME-TYPE\n", stderr);
        return 2;
    }
    for (const KService::Ptr& service : KApplicationTrader::queryByMimeType(QString::fromLocal8Bit(argv[1])))
        std::printf("%s\n", qPrintable(service->storageId()));
    return 0;
}
