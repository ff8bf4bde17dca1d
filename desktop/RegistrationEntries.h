// What registration installs for each file manager, generated from the context menu's entries.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

struct InstalledFile {
    QString path;
    QByteArray content;
    bool executable = false;
};

// Service menus (Dolphin), scripts (Nautilus, with withScripts), actions (Nemo, with
// withNemoActions), the Properties desktop entry and, unless binary is the installed program, the
// help page, under dataHome. binary is the tagrove-desktop that every command line starts. Desktop
// entries name the menus in English and in each language of the catalogues; the scripts and actions
// in the language of the user who registers.
std::vector<InstalledFile> BuildInstalledFiles(const std::string& binary, const QString& dataHome, bool withScripts,
                                               bool withNemoActions);

// What the package puts under dataDir: the service menus and a Properties entry that claims no file
// type, since with the only entry for a type GIO and Dolphin make it the type's default program.
// Registering a user adds the types for that user. The package's extension modules bring the menus
// of Nemo, Nautilus and Thunar.
std::vector<InstalledFile> BuildPackagedFiles(const std::string& binary, const QString& dataDir);

// Thunar's custom actions, one "<action>...</action>\n" block each.
QString BuildThunarActions(const std::string& binary);
// The unique ids that mark Thunar actions as ours.
bool IsOwnThunarActionId(const QString& uniqueId);

// Where the help page and the record of the installed files go.
QString InstallFolder(const QString& dataHome);
// The folder registration names for Help: the installed data folder for the installed program,
// else the copy under dataHome.
QString RegisteredHelpFolder(const std::string& binary, const QString& dataHome);
