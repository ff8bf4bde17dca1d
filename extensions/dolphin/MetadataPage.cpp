/*
 * Shows one image's metadata as tabs of families over a filterable tree, and starts the editor for
 * it. Reload asks the reader for a listing, which comes back through ShowData or ShowFailure.
 * ShowData keeps the full listing in m_data and rebuilds the tabs; ShowFamily then derives the
 * visible rows from m_data, the current tab and the filter text, and runs again whenever one of
 * the latter two changes. While the editor runs, m_editing holds the edit button disabled, and the
 * editor's end triggers another Reload.
 */
#include "MetadataPage.h"

#include "EditorProcess.h"
#include "FamilyModel.h"
#include "MetadataReader.h"
#include "PageText.h"

#include "extensions/fmcore/PageRows.h"
#include "extensions/fmcore/PageSettings.h"
#include "extensions/fmcore/PageTexts.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#ifndef TAGROVE_BINDIR
#error TAGROVE_BINDIR names the folder the programs are installed in
#endif

namespace {

// The list asks for this many rows where the screen has room for them.
constexpr int ShownRows = 18;
constexpr int ShownCharacters = 72;
// A row's height beyond its text, as the styles draw it.
constexpr int RowPadding = 4;

// Cuts each text where the model says: a path in the middle, anything else at the end.
class ElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option first, so the mode set here has the last word. Headings
    // return nothing for ElideRole and are cut at the end.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant mode = index.data(FamilyModel::ElideRole);
        option->textElideMode = mode.isValid() ? static_cast<Qt::TextElideMode>(mode.toInt()) : Qt::ElideRight;
    }
};

QLabel* NewLineLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The environment variable, read at run time, takes precedence over the folder compiled in. With
// TAGROVE_BINDIR=/opt/bin the programs are /opt/bin/tagrove and /opt/bin/tagrove-desktop.
TagrovePrograms TagrovePrograms::Installed()
{
    const QString folder = qEnvironmentVariableIsSet("TAGROVE_BINDIR") ? qEnvironmentVariable("TAGROVE_BINDIR")
                                                                      : QStringLiteral(TAGROVE_BINDIR);
    return {folder + QStringLiteral("/tagrove"), folder + QStringLiteral("/tagrove-desktop")};
}

// The reader takes its path from m_programs because the programs parameter has been moved from by
// then; m_programs must therefore stay declared before m_reader, as members are initialized in
// declaration order. The widgets and helpers get this page as parent, which deletes them with it.
MetadataPage::MetadataPage(QString imagePath, TagrovePrograms programs, QWidget* parent)
    : QWidget(parent), m_imagePath(std::move(imagePath)), m_programs(std::move(programs)),
      m_reader(new MetadataReader(m_programs.cli, this)), m_editor(new EditorProcess(this)), m_model(new FamilyModel(this)),
      m_status(NewLineLabel(QStringLiteral("status"), this)), m_restriction(NewLineLabel(QStringLiteral("restriction"), this)),
      m_filter(new QLineEdit(this)), m_families(new QTabBar(this)), m_tags(new QTreeView(this)),
      m_map(new QPushButton(PageText("Show on map"), this)), m_edit(new QPushButton(PageText("Edit Exif/Iptc"), this))
{
    m_restriction->hide();
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setAccessibleName(PageText("Filter"));
    m_filter->setPlaceholderText(PageText("Filter by name or value"));
    m_filter->setClearButtonEnabled(true);
    m_families->setObjectName(QStringLiteral("families"));
    m_families->setAccessibleName(PageText("Metadata families"));
    m_families->setExpanding(false);
    m_tags->setObjectName(QStringLiteral("tags"));
    m_tags->setAccessibleName(PageText("Tags"));
    m_tags->setModel(m_model);
    m_tags->setItemDelegate(new ElidingDelegate(m_tags));
    m_tags->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row for the whole tree, which relies on values being shown on a
    // single line.
    m_tags->setUniformRowHeights(true);
    m_tags->setAllColumnsShowFocus(true);
    m_tags->header()->setSectionResizeMode(FamilyModel::NameColumn, QHeaderView::ResizeToContents);
    m_tags->header()->setStretchLastSection(true);
    m_map->setObjectName(QStringLiteral("map"));
    m_map->hide();
    m_edit->setObjectName(QStringLiteral("edit"));

    auto* copyValue = new QAction(PageText("Copy Value"), m_tags);
    copyValue->setShortcut(QKeySequence::Copy);
    // Only while the list has the focus, so Ctrl+C in the filter box copies its own text.
    copyValue->setShortcutContext(Qt::WidgetShortcut);
    connect(copyValue, &QAction::triggered, this, [this] { Copy(FamilyModel::CopiedValueRole); });
    auto* copyNameAndValue = new QAction(PageText("Copy Name and Value"), m_tags);
    connect(copyNameAndValue, &QAction::triggered, this, [this] { Copy(FamilyModel::CopiedNameAndValueRole); });
    auto* copyAll = new QAction(PageText("Copy All"), m_tags);
    connect(copyAll, &QAction::triggered, this, &MetadataPage::CopyAll);
    m_tags->addActions({copyValue, copyNameAndValue, copyAll});
    m_tags->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_restriction);
    layout->addWidget(m_filter);
    layout->addWidget(m_families);
    layout->addWidget(m_tags, 1);
    layout->addWidget(m_map, 0, Qt::AlignLeft);
    layout->addWidget(m_edit, 0, Qt::AlignLeft);

    connect(m_reader, &MetadataReader::Listed, this, &MetadataPage::ShowData);
    connect(m_reader, &MetadataReader::Failed, this, &MetadataPage::ShowFailure);
    // Fires for a tab the user picks; ShowData blocks it while it rebuilds the tabs, so a reload
    // does not overwrite the remembered family.
    connect(m_families, &QTabBar::currentChanged, this, [this](int index) {
        ShowFamily();
        RememberFamily(index);
    });
    connect(m_filter, &QLineEdit::textChanged, this, &MetadataPage::ShowFamily);
    connect(m_map, &QPushButton::clicked, this, [this] {
        // The link is made from the family on display at the time of the click, the same source
        // that decides in ShowFamily whether the button is visible.
        if (QDesktopServices::openUrl(QUrl(PageString(MapLink(m_model->Family())))))
            return;
        m_status->setText(PageString(
            TAVLib::Substitute(TAVLib::Translate("The map could not be opened: %1"), {TAVLib::Translate("no program opens web addresses")})));
        m_status->show();
    });
    connect(m_edit, &QPushButton::clicked, this, &MetadataPage::StartEditor);
    connect(m_editor, &EditorProcess::Ended, this, [this] {
        // Must be cleared before the reload, since ShowData enables the edit button only when
        // m_editing is false.
        m_editing = false;
        Reload();
    });
    // Before the dialog takes its size, which it does before the data arrive.
    AskForRoom();
    Reload();
}

void MetadataPage::Reload()
{
    m_status->setText(PageText("Reading metadata\u2026"));
    m_status->show();
    // Stays disabled until ShowData finds the image writable; after a failed reading nothing
    // enables it again. The rows of the previous reading remain visible meanwhile.
    m_edit->setEnabled(false);
    m_reader->Read(m_imagePath);
}

void MetadataPage::ShowData(const PageData& data)
{
    // Needs the old listing and the old tab index, so it has to run before m_data is replaced and
    // the tabs are removed.
    const size_t select = FamilyAfterReading(m_data, m_families->currentIndex(), data);
    m_data = data;
    {
        // Removing and adding tabs changes the current index, which would otherwise run ShowFamily
        // and RememberFamily on a half-built tab bar. The block ends with this scope, and
        // ShowFamily is called explicitly below.
        const QSignalBlocker blocker(m_families);
        while (m_families->count() > 0)
            m_families->removeTab(0);
        for (const PageFamily& family : m_data.families)
            m_families->addTab(PageString(FamilyTabTitle(family.title)));
        m_families->setCurrentIndex(static_cast<int>(select));
    }
    m_status->hide();
    // An empty restriction means the image can be written; otherwise its text explains why editing
    // is off.
    const bool readOnly = !m_data.writeRestriction.empty();
    m_restriction->setText(
        PageString(ReadOnlyText(QFileInfo(m_imagePath).fileName().toStdString(), m_data.writeRestriction)));
    m_restriction->setVisible(readOnly);
    m_edit->setEnabled(!m_editing && !readOnly);
    // Undoes the hiding done by ShowFailure; ShowFamily sets the visibility of the tabs, the tree
    // and the map button.
    m_filter->show();
    ShowFamily();
}

void MetadataPage::ShowFailure(const QString& reason)
{
    // Dropping the old listing also makes ShowFamily treat any tabs left in the bar as having no
    // family.
    m_data = {};
    m_model->SetFamily({});
    for (QWidget* widget : std::initializer_list<QWidget*>{m_filter, m_families, m_tags, m_map, m_restriction})
        widget->hide();
    m_status->setText(PageString(TAVLib::Substitute(TAVLib::Translate("The metadata of %1 could not be read: %2"),
                                        {QFileInfo(m_imagePath).fileName().toStdString(), reason.toStdString()})));
    m_status->show();
}

void MetadataPage::ShowFamily()
{
    const int index = m_families->currentIndex();
    // The index is -1 when there are no tabs, and after a failure tabs can outnumber the families,
    // so both ends are checked.
    const bool shown = index >= 0 && static_cast<size_t>(index) < m_data.families.size();
    m_families->setVisible(shown);
    m_tags->setVisible(shown);
    // Filtering starts from the complete family in m_data each time, so shortening the filter text
    // brings rows back.
    m_model->SetFamily(shown ? FilteredFamily(m_data.families[static_cast<size_t>(index)], m_filter->text().toStdString())
                             : PageFamily{});
    // The model reset in SetFamily makes the view forget which items were expanded.
    m_tags->expandAll();
    // The summary is a plain list; the families' groups fold.
    m_tags->setRootIsDecorated(shown && m_data.families[static_cast<size_t>(index)].title != SummaryFamily);
    m_map->setVisible(!MapLink(m_model->Family()).empty());
}

void MetadataPage::RememberFamily(int index)
{
    // The tab bar reports -1 when it has no current tab.
    if (index < 0 || static_cast<size_t>(index) >= m_data.families.size())
        return;
    std::string error;
    // The leading :: picks the free function, which this method's own name would otherwise hide. A
    // failure to save is only logged, as the page works without it.
    if (!::RememberFamily(SettingsFilePath(), m_data.families[static_cast<size_t>(index)].title, error))
        qWarning("Tagrove: the family chosen could not be remembered: %s", error.c_str());
}

// Room for ShownRows rows and the header, and for ShownCharacters of a name and value side by side,
// but never more than most of the screen.
void MetadataPage::AskForRoom()
{
    // With a font height of 16 a row counts 20 pixels, so 18 rows ask for 360 plus the header and
    // the frame.
    const int row = m_tags->fontMetrics().height() + RowPadding;
    const int height = ShownRows * row + m_tags->header()->sizeHint().height() + 2 * m_tags->frameWidth();
    const int width = ShownCharacters * m_tags->fontMetrics().averageCharWidth();
    const QScreen* screen = m_tags->screen() ? m_tags->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, width, height);
    // As a minimum size this also limits how far the dialog can shrink, hence the caps: on an
    // available area of 1920 by 1080 the list demands at most 960 by 648.
    m_tags->setMinimumSize(std::min(width, room.width() / 2), std::min(height, room.height() * 3 / 5));
}

void MetadataPage::Copy(int role)
{
    // The column does not matter, because the model answers both copy roles alike for name and
    // value cells.
    const QModelIndex current = m_tags->currentIndex();
    if (current.isValid())
        QGuiApplication::clipboard()->setText(current.data(role).toString());
}

// Takes the model's family, so rows hidden by the filter are left out of the copy.
void MetadataPage::CopyAll() { QGuiApplication::clipboard()->setText(PageString(AllRowsText(m_model->Family()))); }

void MetadataPage::StartEditor()
{
    QString error;
    // On failure the method returns before m_editing is set, leaving the edit button usable for
    // another try.
    if (!m_editor->Start(m_programs.desktop, {QStringLiteral("edit"), m_imagePath}, error)) {
        m_status->setText(PageString(TAVLib::Substitute(TAVLib::Translate("The editor could not be started: %1"), {error.toStdString()})));
        m_status->show();
        return;
    }
    // Stays set until the editor reports its end, so a listing that arrives in between cannot
    // enable the button and allow a second editor from this page.
    m_editing = true;
    m_edit->setEnabled(false);
}
