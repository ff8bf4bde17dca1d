/*
 * Opens the local help page, or reports that it is missing.
 */
#include "ui/viewer/Help.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

void ShowHelp(const QString& installFolder, QWidget* parent)
{
    const QString page = QDir(installFolder).filePath(QStringLiteral("TagroveFree.html"));
    // The empty-folder test matters: QDir would otherwise look for the page in the current
    // directory.
    const bool opened = !installFolder.isEmpty() && QFileInfo(page).isFile() &&
                        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    if (!opened)
        QMessageBox::critical(parent, QObject::tr("Error"), QObject::tr("TagroveFree.html not found!"));
}
