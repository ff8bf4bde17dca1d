/*
 * Shows the metadata of one image and lets the user edit it in a separate program. Reload asks the
 * reader for a listing, which comes back later through ShowListing or ShowFailure. ShowListing
 * rebuilds the tabs, and ShowFamily fills the tree from m_listing for the selected one. When the
 * editor ends, Reload runs again, which closes the circle.
 */
#include "MetadataPage.h"

#include "EditorProcess.h"
#include "MetadataReader.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#ifndef TAGROVE_BINDIR
#error TAGROVE_BINDIR names the folder the programs are installed in
#endif

namespace {

// Values are shown on one line; the tooltip has them as they are.
QString OneLine(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

TagrovePrograms TagrovePrograms::Installed()
{
    // Read on every call, so the variable counts if it is set before the page is created.
    const QString folder = qEnvironmentVariableIsSet("TAGROVE_BINDIR") ? qEnvironmentVariable("TAGROVE_BINDIR")
                                                                      : QStringLiteral(TAGROVE_BINDIR);
    return {folder + QStringLiteral("/tagrove"), folder + QStringLiteral("/tagrove-desktop")};
}

// The child objects get the page as parent and are deleted with it. The signals are connected
// before the first Reload, so no answer from the reader can be missed.
MetadataPage::MetadataPage(QString imagePath, TagrovePrograms programs, QWidget* parent)
    : QWidget(parent), m_imagePath(std::move(imagePath)), m_programs(std::move(programs)),
      m_reader(new MetadataReader(m_programs.cli, this)), m_editor(new EditorProcess(this)), m_status(new QLabel(this)),
      m_families(new QTabBar(this)), m_tags(new QTreeWidget(this)),
      m_edit(new QPushButton(QStringLiteral("Edit Exif/Iptc"), this))
{
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_families->setObjectName(QStringLiteral("families"));
    m_families->setAccessibleName(QStringLiteral("Families"));
    m_families->setExpanding(false);
    m_tags->setObjectName(QStringLiteral("tags"));
    m_tags->setAccessibleName(QStringLiteral("Tags"));
    m_tags->setColumnCount(2);
    m_tags->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    m_tags->setRootIsDecorated(true);
    m_tags->setUniformRowHeights(true);
    m_tags->setTextElideMode(Qt::ElideRight);
    m_tags->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tags->header()->setStretchLastSection(true);
    m_edit->setObjectName(QStringLiteral("edit"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_families);
    layout->addWidget(m_tags, 1);
    layout->addWidget(m_edit, 0, Qt::AlignLeft);

    connect(m_reader, &MetadataReader::Listed, this, &MetadataPage::ShowListing);
    connect(m_reader, &MetadataReader::Failed, this, &MetadataPage::ShowFailure);
    connect(m_families, &QTabBar::currentChanged, this, &MetadataPage::ShowFamily);
    connect(m_edit, &QPushButton::clicked, this, &MetadataPage::StartEditor);
    connect(m_editor, &EditorProcess::Ended, this, &MetadataPage::Reload);
    Reload();
}

// The tabs and rows of the last listing stay in place until the reader answers; only the button is
// locked meanwhile.
void MetadataPage::Reload()
{
    m_status->setText(QStringLiteral("Reading metadata\u2026"));
    m_status->show();
    m_edit->setEnabled(false);
    m_reader->Read(m_imagePath);
}

void MetadataPage::ShowListing(const MetadataListing& listing)
{
    // Taken before the tabs are removed, as that changes the current index. If tab 2 was selected
    // and two families remain, the index becomes min(2, 1) = 1; on the first load -1 becomes 0,
    // and an empty listing gives -1.
    const int selected = m_families->currentIndex();
    m_listing = listing;
    m_status->hide();
    m_edit->setEnabled(true);
    // Removing and adding tabs changes the current one, and each change would run ShowFamily on a
    // half-built bar. With the signals blocked, ShowFamily has to be called by hand at the end.
    const QSignalBlocker blocker(m_families);
    while (m_families->count() > 0)
        m_families->removeTab(0);
    for (const MetadataFamily& family : m_listing)
        m_families->addTab(family.title);
    // After an edit the same family stays selected, or the last one when there are fewer now.
    m_families->setCurrentIndex(std::min(std::max(selected, 0), m_families->count() - 1));
    ShowFamily(m_families->currentIndex());
}

// The button stays disabled, as Reload left it, so an image that could not be read cannot be
// edited from here.
void MetadataPage::ShowFailure(const QString& reason)
{
    m_listing.clear();
    m_families->hide();
    m_tags->clear();
    m_tags->hide();
    m_status->setText(QStringLiteral("The metadata of %1 could not be read: %2").arg(QFileInfo(m_imagePath).fileName(), reason));
    m_status->show();
}

void MetadataPage::ShowFamily(int index)
{
    m_tags->clear();
    m_families->setVisible(!m_listing.isEmpty());
    m_tags->setVisible(!m_listing.isEmpty());
    // An empty listing arrives here with index -1, after the tree has been cleared and hidden.
    if (index < 0 || index >= m_listing.size())
        return;
    for (const MetadataGroup& group : m_listing[index].groups) {
        // The item has to be in the tree before it can span the columns or be expanded, so it is
        // created with the tree as its parent.
        auto* groupItem = new QTreeWidgetItem(m_tags, {group.title});
        groupItem->setFirstColumnSpanned(true);
        for (const MetadataRow& row : group.rows) {
            auto* item = new QTreeWidgetItem(groupItem, {row.title, OneLine(row.display)});
            item->setToolTip(0, row.title);
            item->setToolTip(1, row.display);
        }
        groupItem->setExpanded(true);
    }
}

// After a successful start the button stays off until the editor ends and the following reload
// succeeds. If the start fails it stays on, so the user can try again.
void MetadataPage::StartEditor()
{
    QString error;
    if (!m_editor->Start(m_programs.desktop, {QStringLiteral("edit"), m_imagePath}, error)) {
        m_status->setText(QStringLiteral("The editor could not be started: %1").arg(error));
        m_status->show();
        return;
    }
    m_edit->setEnabled(false);
}
