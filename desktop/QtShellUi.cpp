#include "desktop/QtShellUi.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

void QtShellUi::ShowMessage(BoxIcon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information, caption, text,
                    QMessageBox::Ok);
    // File names are shown as they are, even one that looks like markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtShellUi::Confirm(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setTextFormat(Qt::PlainText);
    // Enter alone must not destroy anything.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

std::optional<std::string> QtShellUi::ChooseFileToOpen(std::span<const OpenFileFilter> filters,
                                                       const QString& defaultSuffix, const std::string& startFolder)
{
    // With the details hidden the dialog shows what precedes the last parentheses, so each filter
    // keeps its own label while matching its own pattern.
    QStringList nameFilters;
    for (const OpenFileFilter& filter : filters)
        nameFilters << QStringLiteral("%1 (%2)").arg(filter.label, filter.pattern);
    QFileDialog dialog(nullptr, QString(), QFile::decodeName(QByteArray::fromStdString(startFolder)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(nameFilters);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

bool QtShellUi::OpenProperties(const std::string& path)
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("properties"), QFile::decodeName(QByteArray::fromStdString(path))});
}
