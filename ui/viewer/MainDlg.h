// The "Tagrove Free" page: a tab per metadata family of one image, its groups and tags in a tree,
// and "Edit Exif/Iptc", which runs the editor and writes the image back.
#pragma once

#include "image/TavImage.h"
#include "registry/TagsRegistry.h"
#include "ui/viewer/ViewerSettings.h"

#include <QWidget>

#include <string>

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
    // Rebuilds the list for one family from the image's container.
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
    void OnTabChanged(int index);
    void AddMissingThumbnail();
    void ReportSaveFailure(const std::string& reason);
    // Opens the file anew and selects the tab at index, or the last one when there are fewer.
    void Reload(int tabIndex);

    TAVLib::CTagsRegistryServer m_registry;
    TAVLib::CTavImagePtr m_image;
    const std::string m_path;
    CPropertyModel* m_model;
    CPropertyTree* m_tree;
    QTabBar* m_tabs;
    QPushButton* m_editButton;
    TAVLib::CTavMetadata m_workingCopy;
    const ViewerSettings m_settings;
};
