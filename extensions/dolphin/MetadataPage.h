// The "Tagrove Free" page: one tab per metadata family, the family's groups as expandable rows
// with one name/value row per tag, and the button that starts the editor.
#pragma once

#include "MetadataListing.h"

#include <QWidget>

class EditorProcess;
class MetadataReader;
class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidget;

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
    void ShowListing(const MetadataListing& listing);
    void ShowFailure(const QString& reason);
    void ShowFamily(int index);
    void StartEditor();

    const QString m_imagePath;
    const TagrovePrograms m_programs;
    MetadataListing m_listing;
    MetadataReader* m_reader;
    EditorProcess* m_editor;
    QLabel* m_status;
    QTabBar* m_families;
    QTreeWidget* m_tags;
    QPushButton* m_edit;
};
