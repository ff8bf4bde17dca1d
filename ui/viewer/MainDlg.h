// The "Tagrove Free" page: a tab per metadata family of one image, its groups and tags in a tree,
// and "Edit Exif/Iptc", which runs the editor and writes the image back.
#pragma once

#include "image/TavImage.h"
#include "registry/TagsRegistry.h"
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

    // A tab per family present, in container order; each tab carries its family number.
    void BuildFamilyTabs();
    // Rebuilds the list for one family from the shown container, keeping the rows the filter matches.
    void ShowFamily(int32_t family);
    // Selects the tab with this title; false when there is none.
    bool SelectFamilyTab(const QString& title);
    // Reloads the image and copies its metadata into the working copy, all marked as read;
    // false when there is no image to edit.
    bool PrepareWorkingCopy();
    // The container the editor changes.
    TAVLib::CTavMetadata& WorkingCopy() { return m_workingCopy; }

public slots:
    void OnEditMetadata();

private:
    // What the list shows, kept across a reload: the family by name, closed groups, scroll position.
    struct ViewState {
        QString family;
        int tabIndex = 0;
        QStringList closedGroups;
        int scroll = 0;
    };

    void OnTabChanged(int index);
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
    const std::string m_path;
    CPropertyModel* m_model;
    CPropertyTree* m_tree;
    QTabBar* m_tabs;
    QLineEdit* m_filter;
    QLabel* m_problem;
    QPushButton* m_editButton;
    TAVLib::CTavMetadata m_workingCopy;
    const ViewerSettings m_settings;
};
