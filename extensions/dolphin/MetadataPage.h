// The "Tagrove Free" page: the summary and a tab per metadata family, the family's groups as
// expandable rows with one name/value row per tag, a filter over them all, copying, "Show on map"
// under the summary's Location, and the button that starts the editor. It opens on the family
// chosen last.
#pragma once

#include "extensions/fmcore/PageData.h"

#include <QWidget>

class EditorProcess;
class FamilyModel;
class MetadataReader;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeView;

// Where the page finds the command-line tool and the desktop program.
struct TagrovePrograms {
    QString cli;
    QString desktop;

    // The installed ones; TAGROVE_BINDIR names another folder holding both.
    static TagrovePrograms Installed();
};

class MetadataPage : public QWidget {
    Q_OBJECT

public:
    MetadataPage(QString imagePath, TagrovePrograms programs, QWidget* parent = nullptr);

private:
    void Reload();
    void ShowData(const PageData& data);
    void ShowFailure(const QString& reason);
    void ShowFamily();
    void RememberFamily(int index);
    void StartEditor();
    void Copy(int role);
    void CopyAll();
    void AskForRoom();

    const QString m_imagePath;
    const TagrovePrograms m_programs;
    PageData m_data;
    MetadataReader* m_reader;
    EditorProcess* m_editor;
    FamilyModel* m_model;
    QLabel* m_status;
    QLabel* m_restriction;
    QLineEdit* m_filter;
    QTabBar* m_families;
    QTreeView* m_tags;
    QPushButton* m_map;
    QPushButton* m_edit;
    bool m_editing = false;
};
