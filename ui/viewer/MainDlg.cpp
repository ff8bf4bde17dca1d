/*
 * Shows one image's metadata as tabs, a filter and a tree, and runs the editor over a separate
 * working copy. OpenFile fills m_image or m_factsOnly and m_summary, BuildFamilyTabs makes tabs
 * from them, and ShowFamily puts the filtered rows of a tab into the model; Reload runs these
 * steps in that order. An edit goes from PrepareWorkingCopy through the dialog to SaveEdits and
 * ends in a Reload that brings the earlier view back. Code that changes tabs itself blocks the tab
 * bar's signals, so that FamilyChosen stands for the user's choice.
 */
#include "ui/viewer/MainDlg.h"

#include "image/SaveInPlace.h"
#include "image/TavComposites.h"
#include "ui/editor/EditMetadataPropertyDlg.h"
#include "ui/viewer/Help.h"
#include "ui/viewer/PropertyModel.h"
#include "ui/viewer/PropertyTree.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

using namespace TAVLib;

namespace {

// The rows whose label, name or value holds the text, under their groups; a group whose title holds
// it keeps all its rows.
std::vector<PropertyCategory> Filtered(std::vector<PropertyCategory> categories, const QString& text)
{
    // Without a filter even groups that have no rows stay in the list.
    if (text.isEmpty())
        return categories;
    const auto holds = [&](const std::string& field) {
        return QString::fromStdString(field).contains(text, Qt::CaseInsensitive);
    };
    std::vector<PropertyCategory> kept;
    for (PropertyCategory& category : categories) {
        // With the text "gps", a group titled "GPS" keeps all its rows, while in other groups only
        // the matching rows stay. The untitled summary cannot match by title, so it is filtered
        // row by row.
        if (!holds(category.title))
            std::erase_if(category.rows, [&](const PropertyRow& row) {
                return !holds(row.label) && !holds(row.name) && !holds(row.value);
            });
        // The second test keeps a group whose title matches although it had no rows to begin with.
        if (!category.rows.empty() || holds(category.title))
            kept.push_back(std::move(category));
    }
    return kept;
}

} // namespace

CMainDlg::CMainDlg(const QString& path, const ViewerSettings& settings, QWidget* parent)
    : QWidget(parent), m_path(QFile::encodeName(path).toStdString()), m_model(new CPropertyModel(this)),
      m_tree(new CPropertyTree(m_model, this)), m_tabs(new QTabBar(this)), m_filter(new QLineEdit(this)),
      m_problem(new QLabel(this)), m_editButton(new QPushButton(tr("&Edit Exif/Iptc"), this)),
      m_mapButton(new QPushButton(tr("Show on &map"), this)), m_settings(settings)
{
    // Has to be filled before the Reload at the end of the constructor, which takes tab titles and
    // row texts from it.
    BuildTagRegistry(m_registry);
    m_tabs->setObjectName(QStringLiteral("familyTabs"));
    m_tabs->setAccessibleName(tr("Metadata families"));
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setAccessibleName(tr("Filter"));
    m_filter->setPlaceholderText(tr("Filter by name or value"));
    m_filter->setClearButtonEnabled(true);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_problem->hide();
    m_tree->setObjectName(QStringLiteral("propertyList"));
    m_tree->setAccessibleName(tr("Properties"));
    m_editButton->setObjectName(QStringLiteral("editMetadata"));
    m_mapButton->setObjectName(QStringLiteral("showOnMap"));
    m_mapButton->setAccessibleName(tr("Show on map"));
    m_mapButton->hide();

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_editButton);
    buttonRow->addWidget(m_mapButton);
    buttonRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_filter);
    layout->addWidget(m_problem);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttonRow);
    // In reading order: the tabs choose what the list below them shows.
    setTabOrder(m_tabs, m_filter);
    setTabOrder(m_filter, m_tree);
    setTabOrder(m_tree, m_editButton);
    setTabOrder(m_editButton, m_mapButton);

    // A tab change both refreshes the list and is reported. The filter below calls OnTabChanged
    // directly, so typing refreshes the list without reporting a choice.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        OnTabChanged(index);
        emit FamilyChosen(FamilyKey(index));
    });
    connect(m_filter, &QLineEdit::textChanged, this, [this] { OnTabChanged(m_tabs->currentIndex()); });
    connect(m_editButton, &QPushButton::clicked, this, &CMainDlg::OnEditMetadata);
    connect(m_mapButton, &QPushButton::clicked, this, &CMainDlg::OnShowOnMap);
    // Only the family is given, so tabIndex stays 0 and an empty or absent family falls back to
    // the first tab.
    Reload({m_settings.family});
}

void CMainDlg::BuildFamilyTabs()
{
    const CTavMetadata* container = ShownContainer();
    if (!container)
        return;
    // Adding the first tab selects it; the caller chooses the tab once all are there.
    const QSignalBlocker quiet(m_tabs);
    // OpenFile must have rebuilt m_summary by now, as it decides whether this tab exists.
    if (!m_summary.empty())
        m_tabs->setTabData(m_tabs->addTab(tr("Summary")), SummaryTab);
    for (const int32_t family : CollectFamilies(*container)) {
        const int tab = m_tabs->addTab(QString::fromStdString(m_registry.GetTagTitle(uint32_t(family))));
        m_tabs->setTabData(tab, family);
    }
}

const CTavMetadata* CMainDlg::ShownContainer() const
{
    // The image's own container goes before the file facts. The result is null when there is
    // neither, so callers test it before use.
    if (m_image && m_image->GetMetadata())
        return m_image->GetMetadata().Get();
    return m_factsOnly.Get();
}

void CMainDlg::ShowFamily(int32_t family)
{
    const CTavMetadata* container = ShownContainer();
    if (!container) {
        m_model->SetCategories({});
        return;
    }
    // The summary is copied into the filter, which erases rows from its argument; m_summary stays
    // whole for the next filter text. Family rows are collected anew each time.
    m_model->SetCategories(Filtered(family == SummaryTab ? m_summary : CollectFamilyRows(*container, m_registry, family),
                                    m_filter->text()));
    // The model reset has dropped the tree's expansion state, so the groups are opened again here.
    // Groups the user had closed can only be closed again after this, as RestoreView does.
    m_tree->ShowAllCategories();
    // The link comes from the rows left by the filter, so filtering out the location row hides the
    // button too.
    const QString link = ShownLink();
    m_mapButton->setVisible(!link.isEmpty());
    m_mapButton->setToolTip(link);
}

QString CMainDlg::ShownLink() const
{
    // In a grouped list the top-level rows are categories, which carry no link, so only the flat
    // list is searched.
    if (!m_model->IsFlat())
        return {};
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (const QString link = m_model->index(row, 0).data(CPropertyModel::LinkRole).toString(); !link.isEmpty())
            return link;
    }
    return {};
}

void CMainDlg::OnShowOnMap()
{
    if (const QString link = ShownLink(); !link.isEmpty())
        QDesktopServices::openUrl(QUrl(link));
}

QString CMainDlg::FamilyKey(int tab) const
{
    // For an index without a tab, such as -1 from an empty bar, tabData gives an invalid QVariant,
    // toInt makes it 0, and the key is "Summary".
    const int32_t family = m_tabs->tabData(tab).toInt();
    return family == SummaryTab ? QStringLiteral("Summary")
                                : QString::fromStdString(m_registry.GetTagTitle(uint32_t(family)));
}

bool CMainDlg::SelectFamilyTab(const QString& family)
{
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        if (FamilyKey(tab) == family) {
            {
                // Blocked so that this selection does not emit FamilyChosen. The list then needs
                // the explicit OnTabChanged below, which also covers the case that the tab was
                // already current and no signal would come.
                const QSignalBlocker quiet(m_tabs);
                m_tabs->setCurrentIndex(tab);
            }
            OnTabChanged(tab);
            return true;
        }
    }
    return false;
}

void CMainDlg::OnTabChanged(int index)
{
    // The index is -1 when the bar has no tabs, for instance while the user types in the filter.
    if (index >= 0)
        ShowFamily(m_tabs->tabData(index).toInt());
}

bool CMainDlg::PrepareWorkingCopy()
{
    // When there is no image or the load fails, the working copy keeps its former content.
    if (!m_image || Failed(m_image->Load()))
        return false;
    m_workingCopy.Assign(*m_image->GetMetadata());
    // Only what the editor writes is merged back.
    m_workingCopy.SetAllStatus(EntryAsRead);
    return true;
}

void CMainDlg::OnEditMetadata()
{
    if (!PrepareWorkingCopy())
        return;
    // Has to be read before Reload, which removes the tabs and resets the model it comes from.
    const ViewState view = CurrentView();
    // One dialog object serves all attempts of the loop below, which is how the typed text
    // survives a failed save.
    CEditMetadataPropertyDlg editor(m_workingCopy, window());
    // The window's F1 cannot reach past a modal dialog.
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, &editor);
    connect(helpKey, &QShortcut::activated, &editor,
            [this, &editor] { ShowHelp(m_settings.pathToInstallFolder, &editor); });
    // A failed save opens the editor again with everything typed, to retry or to copy from; the
    // retry merges onto the file as it is now.
    while (editor.exec() == QDialog::Accepted && !SaveEdits()) {
        // The failed attempt has already merged the changes into m_image, so the retry needs a
        // freshly opened one. If the file no longer opens, the loop ends, because SaveEdits cannot
        // work without m_image.
        OpenFile();
        if (!m_image)
            break;
    }
    // Runs after Cancel too, since PrepareWorkingCopy has loaded the image again by then.
    Reload(view);
}

bool CMainDlg::SaveEdits()
{
    if (!m_image->GetMetadata())
        m_image->SetMetadata(MakeTav<CTavMetadata>());
    // The working copy's entries marked EntryAsRead are not merged, so values the user left alone
    // come from the image itself. FollowExifEdits comes second because it works on the merged
    // container.
    m_image->GetMetadata()->MergeChanged(m_workingCopy);
    FollowExifEdits(*m_image->GetMetadata(), m_workingCopy);
    if (m_settings.createMissingThumbnail)
        AddMissingThumbnail();
    std::string reason;
    if (Succeeded(SaveImageInPlace(*m_image, m_settings.recycleReplacedFile, &reason)))
        return true;
    const QString file = QFileInfo(QFile::decodeName(m_path.c_str())).fileName();
    QMessageBox::warning(window(), tr("Tagrove Free"),
                         tr("%1 could not be saved: %2. The editor opens again with your changes, to retry or to copy "
                            "them.")
                             .arg(file, QString::fromStdString(reason)));
    return false;
}

void CMainDlg::AddMissingThumbnail()
{
    // A thumbnail is an extra: when one exists, the image cannot be decoded or none can be made,
    // the image stays as it is and the save goes on.
    if (m_image->GetThumbnail())
        return;
    CTavBitmap bitmap;
    if (Failed(m_image->DecodeImage(bitmap)))
        return;
    if (CTavThumbnailPtr thumbnail = CreateThumbnailForImage(bitmap))
        m_image->SetThumbnail(thumbnail);
}

CMainDlg::ViewState CMainDlg::CurrentView() const
{
    ViewState view;
    view.tabIndex = m_tabs->currentIndex();
    view.family = FamilyKey(view.tabIndex);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex category = m_model->index(row, CPropertyModel::NameColumn);
        // Groups are remembered by title, because model indexes do not outlive the reset in
        // Reload. In the flat summary no row is a category, so nothing is recorded.
        if (m_model->IsCategory(category) && !m_tree->isExpanded(category))
            view.closedGroups << category.data().toString();
    }
    view.scroll = m_tree->verticalScrollBar()->value();
    return view;
}

void CMainDlg::RestoreView(const ViewState& view)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex category = m_model->index(row, CPropertyModel::NameColumn);
        if (view.closedGroups.contains(category.data().toString()))
            m_tree->collapse(category);
    }
    // Comes after the collapsing, since the open groups determine the scroll bar's range and
    // setValue clamps to it.
    m_tree->verticalScrollBar()->setValue(view.scroll);
}

void CMainDlg::OpenFile()
{
    // The old image goes first, so the file is not held open twice.
    m_image = nullptr;
    m_factsOnly = nullptr;
    TavResult result = S_OK;
    struct stat info {};
    // Held in a local until Open and Load have both succeeded, so a set m_image means a readable
    // image. After a failure the local still supplies the file facts and the unopened format.
    CTavImagePtr image = MakeTav<CTavImage>();
    // Asking the system first gives a missing or unreachable file its own error. errno is read at
    // once, before another call can change it.
    if (::stat(m_path.c_str(), &info) != 0)
        result = ResultFromErrno(errno);
    else if (result = image->Open(m_path); Succeeded(result))
        result = image->Load();
    if (Succeeded(result)) {
        m_image = image;
    } else if (image->GetMetadata() || Succeeded(image->LoadFileFacts())) {
        // What was read is still worth showing: the file facts at least.
        m_factsOnly = image->GetMetadata();
    }
    const QString name = QFileInfo(QFile::decodeName(m_path.c_str())).fileName();
    const std::string restriction = m_image ? m_image->GetWriteRestriction() : std::string();
    const std::string format = m_image ? std::string() : image->GetUnopenedFormat();
    // A failure is reported with the unopened format's text if there is one, else with the
    // result's message. A readable image shows only its write restriction; without one the text is
    // empty and the label is hidden.
    if (Failed(result))
        m_problem->setText(tr("The metadata of %1 could not be read: %2")
                               .arg(name, QString::fromUtf8(format.empty() ? GetResultMessage(result) : format.c_str())));
    else
        m_problem->setText(restriction.empty() ? QString()
                                               : tr("The metadata of %1 can be read but not edited: %2")
                                                     .arg(name, QString::fromStdString(restriction)));
    m_problem->setVisible(!m_problem->text().isEmpty());
    m_editButton->setEnabled(m_image && restriction.empty());
    m_summary = m_image ? CollectSummaryRows(*m_image->GetMetadata(), m_image->GetPictureSize())
                        : std::vector<PropertyCategory>();
}

void CMainDlg::Reload(const ViewState& view)
{
    {
        // Removing the current tab selects a neighbour, so without the blocker each removal could
        // refill the list from the old image and emit FamilyChosen.
        const QSignalBlocker quiet(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
    }
    OpenFile();
    BuildFamilyTabs();
    m_tree->setVisible(m_tabs->count() > 0);
    if (m_tabs->count() == 0) {
        // Zero is SummaryTab. Without any tab there is either no container or an empty m_summary,
        // so this clears the list.
        ShowFamily(0);
        return;
    }
    if (view.family.isEmpty() || !SelectFamilyTab(view.family)) {
        {
            const QSignalBlocker quiet(m_tabs);
            // With three tabs left, an old index of 4 becomes 2, and -1 becomes 0. The return
            // above ensures at least one tab, so the upper bound is not below the lower one.
            m_tabs->setCurrentIndex(std::clamp(view.tabIndex, 0, m_tabs->count() - 1));
        }
        OnTabChanged(m_tabs->currentIndex());
    }
    // Must follow the tab selection, because ShowFamily opens all groups and would undo the
    // restored state.
    RestoreView(view);
    m_tree->setFocus();
}
