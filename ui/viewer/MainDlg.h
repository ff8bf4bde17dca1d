// The "Tagrove Free" page: the image's summary and a tab per metadata family, its groups and tags
// in a tree, "Show on map" for the summary's location, and "Edit Exif/Iptc", which runs the editor
// and writes the image back.
#pragma once

#include "image/TavImage.h"
#include "registry/TagsRegistry.h"
#include "ui/viewer/FamilyRows.h"
#include "ui/viewer/ViewerSettings.h"

#include <QStringList>
#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class CPropertyModel;
class CPropertyTree;

class CMainDlg : public QWidget {
    Q_OBJECT
public:
    CMainDlg(const QString& path, const ViewerSettings& settings, QWidget* parent = nullptr);

    // The summary's tab where it has rows, then a tab per family present, in container order; each
    // tab carries its family number (SummaryTab for the summary).
    void BuildFamilyTabs();
    // Rebuilds the list for one family from the shown container, keeping the rows the filter matches.
    void ShowFamily(int32_t family);
    // Selects the tab of a family by its key ("Summary", "Exif", the same in every language);
    // false when there is none. Not reported as the user's choice.
    bool SelectFamilyTab(const QString& family);
    // The key of a tab's family.
    QString FamilyKey(int tab) const;

    static constexpr int32_t SummaryTab = 0;
    // Reloads the image and copies its metadata into the working copy, all marked as read;
    // false when there is no image to edit.
    bool PrepareWorkingCopy();
    // The container the editor changes.
    TAVLib::CTavMetadata& WorkingCopy() { return m_workingCopy; }

signals:
    // The user chose the family of this key; the caller may remember it.
    void FamilyChosen(const QString& family);

public slots:
    void OnEditMetadata();
    // Opens the place of the summary's location on a map in the desktop's browser.
    void OnShowOnMap();

private:
    // What the list shows, kept across a reload: the family by name, closed groups, scroll position.
    struct ViewState {
        QString family;
        int tabIndex = 0;
        QStringList closedGroups = {};
        int scroll = 0;
    };

    void OnTabChanged(int index);
    // The link of the first row shown that has one, or nothing.
    QString ShownLink() const;
    void AddMissingThumbnail();
    // Merges the working copy into the image and writes it; on failure tells the user and returns false.
    bool SaveEdits();
    ViewState CurrentView() const;
    void RestoreView(const ViewState& view);
    // Opens the file anew; says why in place of the list when it cannot be read.
    void OpenFile();
    // Opens the file anew and shows it as view had it (the last tab when that family is gone).
    void Reload(const ViewState& view);
    const TAVLib::CTavMetadata* ShownContainer() const;

    TAVLib::CTagsRegistryServer m_registry;
    TAVLib::CTavImagePtr m_image;
    // The file facts of a file the engine cannot read, shown in place of the image's container.
    TAVLib::CTavMetadataPtr m_factsOnly;
    // The summary's rows, built once per reload.
    std::vector<PropertyCategory> m_summary;
    const std::string m_path;
    CPropertyModel* m_model;
    CPropertyTree* m_tree;
    QTabBar* m_tabs;
    QLineEdit* m_filter;
    QLabel* m_problem;
    QPushButton* m_editButton;
    QPushButton* m_mapButton;
    TAVLib::CTavMetadata m_workingCopy;
    const ViewerSettings m_settings;
};
