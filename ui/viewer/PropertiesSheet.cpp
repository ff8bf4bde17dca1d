/*
 * Puts one metadata page in a tab of a dialog, with a row of standard buttons beneath it. The
 * constructor does all the work; after that, signals from the button box and the help shortcut
 * close the sheet or open the help.
 */
#include "ui/viewer/PropertiesSheet.h"

#include "ui/viewer/Help.h"
#include "ui/viewer/MainDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertiesSheet::CPropertiesSheet(const QString& path, const ViewerSettings& settings, QWidget* parent)
    : QDialog(parent), m_page(new CMainDlg(path, settings))
{
    setWindowTitle(tr("%1 Properties").arg(QFileInfo(path).fileName()));
    setSizeGripEnabled(true);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("sheetPages"));
    pages->setAccessibleName(tr("Pages"));
    // Assistive tools see the tab bar, not the widget around it.
    pages->tabBar()->setAccessibleName(tr("Pages"));
    const QIcon pageIcon =
        QIcon::fromTheme(QStringLiteral("image-x-generic"), QIcon(QStringLiteral(":/icons/page.svg")));
    // The page was created without a parent; adding it as a tab hands it to the tab widget, which
    // deletes it along with the sheet. m_page stays a plain pointer and must not be deleted here.
    pages->addTab(m_page, pageIcon, tr("Tagrove Free"));

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply | QDialogButtonBox::Help, this);
    // The page saves only through its editor, so the sheet never has anything to apply.
    buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    // OK and Cancel both just close the sheet and differ only in the dialog's result, so Cancel
    // does not undo edits the page has already written.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The folder is copied into the lambda because settings is only a reference and may be gone by
    // the time help is asked for.
    const auto help = [this, folder = settings.pathToInstallFolder] { ShowHelp(folder, this); };
    connect(buttons, &QDialogButtonBox::helpRequested, this, help);
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addWidget(buttons);
}
