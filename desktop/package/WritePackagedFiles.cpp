// Writes the menu files the package installs, from the same entries registration writes, with the
// names of the catalogues beside it (the build's).
// usage: tagrove_packaged_files INSTALLED_BINARY OUT_FOLDER
#include "BuildInfo.h"
#include "core/TavTranslate.h"
#include "desktop/RegistrationEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: tagrove_packaged_files INSTALLED_BINARY OUT_FOLDER\n", stderr);
        return 2;
    }
    TAVLib::BindTranslations(InstalledLocaleFolder);
    for (const InstalledFile& file : BuildPackagedFiles(argv[1], QFile::decodeName(argv[2]))) {
        QFile out(file.path);
        if (!QDir().mkpath(QFileInfo(file.path).path()) || !out.open(QIODevice::WriteOnly)
            || out.write(file.content) != file.content.size()) {
            std::fprintf(stderr, "tagrove_packaged_files: cannot write %s\n", qPrintable(file.path));
            return 1;
        }
    }
    return 0;
}
