/*
 * Frames a set of editor pages as tabs over one metadata container and moves their values into it
 * on OK. While editing, text typed on one page is passed on to the others. OK runs in two passes,
 * first reading and checking the pages in tab order, then applying them, so a failure on a late
 * page stops before an early one has written. After a failure the dialog stays open on the page
 * and field concerned.
 */
#include "ui/editor/EditMetadataPropertyDlg.h"

#include "image/TavMetadata.h"
#include "ui/editor/EditMetaDescriptionDlgPage.h"
#include "ui/editor/EditMetaExifGpsDlgPage.h"
#include "ui/editor/EditMetaGeneralDlgPage.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The order here is the tab order and also the order in which pages are checked and applied.
std::vector<CEditMetadataPropertyDlg::PageMaker> EditorPages()
{
    return {
        [](TAVLib::CTavMetadata& container) { return new CEditMetaGeneralDlgPage(container); },
        [](TAVLib::CTavMetadata& container) { return new CEditMetaExifGpsDlgPage(container); },
        [](TAVLib::CTavMetadata& container) { return new CEditMetaDescriptionDlgPage(container); },
    };
}

} // namespace

CEditMetadataPropertyDlg::CEditMetadataPropertyDlg(TAVLib::CTavMetadata& container, QWidget* parent)
    : CEditMetadataPropertyDlg(container, EditorPages(), parent)
{
}

CEditMetadataPropertyDlg::CEditMetadataPropertyDlg(TAVLib::CTavMetadata& container,
                                                   const std::vector<PageMaker>& pages, QWidget* parent)
    : QDialog(parent), m_container(container)
{
    setWindowTitle(tr("Edit Properties"));
    setSizeGripEnabled(true);
    // Afterwards exactly the entries that OK writes are marked changed.
    m_container.SetAllStatus(TAVLib::EntryAsRead);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("editorPages"));
    m_tabs->setAccessibleName(tr("Editor pages"));
    // Assistive tools see the tab bar, not the widget around it.
    m_tabs->tabBar()->setAccessibleName(tr("Editor pages"));
    for (const PageMaker& make : pages) {
        // Made without a parent; addTab hands the page to the tab widget, which then owns it.
        // m_pages only refers to it.
        CEditMetaDlgPage* page = make(m_container);
        m_pages.push_back(page);
        m_tabs->addTab(page, page->Title());
        connect(page, &CEditMetaDlgPage::TextEdited, this, &CEditMetadataPropertyDlg::ShowOnOtherPages);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditMetadataPropertyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
}

void CEditMetadataPropertyDlg::ShowOnOtherPages(const char* tagPath, const QString& text)
{
    for (CEditMetaDlgPage* page : m_pages) {
        // Skips the page the text came from. sender() is set only during a signal delivery, so a
        // direct call would update that page too.
        if (page != sender())
            page->FollowText(tagPath, text);
    }
}

void CEditMetadataPropertyDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_sizeFixed) {
        // The size at the first show becomes the minimum; the flag keeps a later show from raising
        // it to a size the user has dragged.
        setMinimumSize(size());
        m_sizeFixed = true;
    }
}

void CEditMetadataPropertyDlg::accept()
{
    if (ValidateAndApply())
        QDialog::accept();
}

bool CEditMetadataPropertyDlg::ValidateAndApply()
{
    for (size_t index = 0; index < m_pages.size(); ++index) {
        // ExchangeAll must come first, so that CheckFields judges what has just been read from the
        // controls.
        if (!m_pages[index]->ExchangeAll(true) || !m_pages[index]->CheckFields()) {
            ShowFailure(static_cast<int>(index));
            return false;
        }
    }
    for (CEditMetaDlgPage* page : m_pages)
        page->ApplyFields();
    return true;
}

void CEditMetadataPropertyDlg::ShowFailure(int pageIndex)
{
    // The tab is switched before the focus is set, so the field is visible when it receives it.
    m_tabs->setCurrentIndex(pageIndex);
    QWidget* failed = m_pages[static_cast<size_t>(pageIndex)]->FailedControl();
    if (!failed)
        return;
    failed->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(failed))
        edit->selectAll();
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(failed))
        lines->selectAll();
}
