#include "ui/viewer/MainDlg.h"

#include "image/SaveInPlace.h"
#include "image/TavComposites.h"
#include "ui/editor/EditMetadataPropertyDlg.h"
#include "ui/viewer/PropertyModel.h"
#include "ui/viewer/PropertyTree.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace TAVLib;

CMainDlg::CMainDlg(const QString& path, const ViewerSettings& settings, QWidget* parent)
    : QWidget(parent), m_path(QFile::encodeName(path).toStdString()), m_model(new CPropertyModel(this)),
      m_tree(new CPropertyTree(m_model, this)), m_tabs(new QTabBar(this)),
      m_editButton(new QPushButton(tr("Edit Exif/Iptc"), this)), m_settings(settings)
{
    BuildTagRegistry(m_registry);
    m_tabs->setObjectName(QStringLiteral("familyTabs"));
    m_tabs->setAccessibleName(tr("Metadata families"));
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    m_tree->setObjectName(QStringLiteral("propertyList"));
    m_tree->setAccessibleName(tr("Properties"));
    m_editButton->setObjectName(QStringLiteral("editMetadata"));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_editButton);
    buttonRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttonRow);

    connect(m_tabs, &QTabBar::currentChanged, this, &CMainDlg::OnTabChanged);
    connect(m_editButton, &QPushButton::clicked, this, &CMainDlg::OnEditMetadata);
    Reload(0);
}

void CMainDlg::BuildFamilyTabs()
{
    // Adding the first tab selects it; the caller chooses the tab once all are there.
    const QSignalBlocker quiet(m_tabs);
    for (const int32_t family : CollectFamilies(*m_image->GetMetadata())) {
        const int tab = m_tabs->addTab(QString::fromStdString(m_registry.GetTagTitle(uint32_t(family))));
        m_tabs->setTabData(tab, family);
    }
}

void CMainDlg::ShowFamily(int32_t family)
{
    if (!m_image || !m_image->GetMetadata()) {
        m_model->SetCategories({});
        return;
    }
    m_model->SetCategories(CollectFamilyRows(*m_image->GetMetadata(), m_registry, family));
    m_tree->ShowAllCategories();
    m_tree->setFocus();
}

bool CMainDlg::SelectFamilyTab(const QString& title)
{
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        if (m_tabs->tabText(tab) == title) {
            m_tabs->setCurrentIndex(tab);
            return true;
        }
    }
    return false;
}

void CMainDlg::OnTabChanged(int index)
{
    if (index >= 0)
        ShowFamily(m_tabs->tabData(index).toInt());
}

bool CMainDlg::PrepareWorkingCopy()
{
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
    CEditMetadataPropertyDlg editor(m_workingCopy, window());
    if (editor.exec() != QDialog::Accepted)
        return;
    if (!m_image->GetMetadata())
        m_image->SetMetadata(MakeTav<CTavMetadata>());
    m_image->GetMetadata()->MergeChanged(m_workingCopy);
    FollowExifEdits(*m_image->GetMetadata(), m_workingCopy);
    if (m_settings.createMissingThumbnail)
        AddMissingThumbnail();
    std::string reason;
    if (Failed(SaveImageInPlace(*m_image, m_settings.recycleReplacedFile, &reason)))
        ReportSaveFailure(reason);
    Reload(m_tabs->currentIndex());
}

void CMainDlg::AddMissingThumbnail()
{
    if (m_image->GetThumbnail())
        return;
    CTavBitmap bitmap;
    if (Failed(m_image->DecodeImage(bitmap)))
        return;
    if (CTavThumbnailPtr thumbnail = CreateThumbnailForImage(bitmap))
        m_image->SetThumbnail(thumbnail);
}

void CMainDlg::ReportSaveFailure(const std::string& reason)
{
    const QString file = QFileInfo(QFile::decodeName(m_path.c_str())).fileName();
    QMessageBox::warning(window(), tr("Tagrove Free"),
                         tr("%1 could not be saved: %2.").arg(file, QString::fromStdString(reason)));
}

void CMainDlg::Reload(int tabIndex)
{
    {
        const QSignalBlocker quiet(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
    }
    // The old image goes first, so the file is not held open twice.
    m_image = nullptr;
    CTavImagePtr image = OpenImage(m_path);
    if (image && Succeeded(image->Load()))
        m_image = image;
    m_editButton->setEnabled(bool(m_image));
    if (m_image)
        BuildFamilyTabs();
    if (m_tabs->count() == 0) {
        ShowFamily(0);
        return;
    }
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(std::clamp(tabIndex, 0, m_tabs->count() - 1));
    OnTabChanged(m_tabs->currentIndex());
}
