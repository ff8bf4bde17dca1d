// tagrove-desktop register / unregister: wires the menu commands and the Properties window into the
// file managers of the current user, and takes exactly that out again.
#pragma once

#include "core/TavObject.h"

#include <QString>
#include <QStringList>

#include <string>

// The installed modules of the package's file-manager extensions; empty where none is installed.
// An installed extension brings the menu itself, so registration leaves that file manager out.
struct FileManagerExtensions {
    QString thunar;
    QString nemo;
    QString nautilus;

    static FileManagerExtensions Installed();
};

struct RegistrationFolders {
    QString dataHome;       // XDG_DATA_HOME, or /usr/local/share for all users
    QString configHome;     // XDG_CONFIG_HOME
    QStringList configDirs; // XDG_CONFIG_DIRS, where Thunar's default actions live
    // For all users: the file managers that read shared folders (Dolphin, Nemo, Open With) and
    // the shared settings file; Nautilus scripts and Thunar actions exist per user only.
    bool allUsers = false;
    FileManagerExtensions extensions;

    // From the environment, with the XDG defaults.
    static RegistrationFolders ForCurrentUser();
    static RegistrationFolders ForAllUsers();
};

// Installs everything for binary (a full path). Registering again replaces the earlier
// installation. E_ACCESSDENIED, with nothing written, when a folder cannot be written.
// error names what failed.
TAVLib::TavResult Register(const std::string& binary, const RegistrationFolders& folders, QString& error);
// Removes what the last registration installed; parent folders that existed before stay.
TAVLib::TavResult Unregister(const RegistrationFolders& folders, QString& error);

// The record of what registration installed.
QString RegistrationManifestPath(const RegistrationFolders& folders);
