/*
 * Runs the metadata editor on one image without showing a viewer window. The argument becomes an
 * absolute path, a page object prepares a working copy of the image, and the page's own button
 * handler does the rest.
 */
#include "desktop/EditCommand.h"

#include "desktop/DesktopSettings.h"
#include "ui/viewer/MainDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

namespace {

bool ParseImage(std::span<const std::string> args, QString& image)
{
    // Only one leading "--" is dropped, so "-- -a.jpg" names the file -a.jpg, while "-a.jpg" alone
    // is refused as an option.
    if (!args.empty() && args.front() == "--")
        args = args.subspan(1);
    else if (!args.empty() && args.front().starts_with('-'))
        return false;
    if (args.size() != 1)
        return false;
    image = QFileInfo(QFile::decodeName(QByteArray::fromStdString(args.front()))).absoluteFilePath();
    return true;
}

} // namespace

int RunEdit(std::span<const std::string> args)
{
    QString image;
    if (!ParseImage(args, image)) {
        std::fputs(qPrintable(QObject::tr("usage: tagrove-desktop edit [--] IMAGE\n")), stderr);
        return 2;
    }
    const DesktopSettings settings = ReadDesktopSettings();
    // The page, never shown, runs the editor and the write-back exactly as its button does.
    CMainDlg page(image, ViewerSettingsFrom(settings));
    if (!page.PrepareWorkingCopy()) {
        const QString text = QObject::tr("The metadata of %1 could not be read.").arg(QFileInfo(image).fileName());
        std::fprintf(stderr, "tagrove-desktop: %s\n", qPrintable(text));
        QMessageBox::warning(nullptr, QObject::tr("Tagrove Free"), text);
        return 1;
    }
    page.OnEditMetadata();
    return 0;
}
