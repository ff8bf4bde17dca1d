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
// withNemoActions), the Properties desktop entry and the help page, under dataHome. binary is the
// tagrove-desktop that every command line starts.
std::vector<InstalledFile> BuildInstalledFiles(const std::string& binary, const QString& dataHome, bool withScripts,
                                               bool withNemoActions);

// Thunar's custom actions, one "<action>...</action>\n" block each.
QString BuildThunarActions(const std::string& binary);
// The unique ids that mark Thunar actions as ours.
bool IsOwnThunarActionId(const QString& uniqueId);

// Where the help page and the record of the installed files go.
QString InstallFolder(const QString& dataHome);
