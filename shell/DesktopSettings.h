// The settings file tagrove/tagrove.conf under the XDG config folder: what the viewer and the
// menu commands read, and what registration writes.
#pragma once

#include <QString>

struct DesktopSettings {
    bool recycleReplacedFile = false;
    bool createMissingThumbnail = false;
    // Empty when unset.
    QString pathToInstallFolder;
};

// $XDG_CONFIG_HOME/tagrove/tagrove.conf, with ~/.config when the variable is unset or empty.
// Read anew on every call, so tests may point XDG_CONFIG_HOME elsewhere.
QString DesktopSettingsPath();
DesktopSettings ReadDesktopSettings();
void WritePathToInstallFolder(const QString& folder);
void RemovePathToInstallFolder();
