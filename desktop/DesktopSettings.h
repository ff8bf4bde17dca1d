// The settings file tagrove/tagrove.conf under the XDG config folder: what the viewer and the
// menu commands read, and what registration writes.
#pragma once

#include "ui/viewer/ViewerSettings.h"

#include <QString>

struct DesktopSettings {
    bool recycleReplacedFile = false;
    bool createMissingThumbnail = false;
    // Empty when unset.
    QString pathToInstallFolder;
    // The family the Properties page showed last (key Family of the group [Page], which the file
    // managers' pages share); empty when unset.
    QString family;
};

// $XDG_CONFIG_HOME/tagrove/tagrove.conf, with ~/.config when the variable is unset or empty.
// Read anew on every call, so tests may point XDG_CONFIG_HOME elsewhere.
QString DesktopSettingsPath();
// The file every user shares: tagrove/tagrove.conf in the first of $XDG_CONFIG_DIRS (/etc/xdg).
// An install folder unset for the user is read from there.
QString SystemDesktopSettingsPath();
DesktopSettings ReadDesktopSettings();
// The data folder installing made, which holds the installed program's help page.
QString InstalledHelpFolder();
// Where Help looks for its page: the install folder when set, else the installed one.
QString HelpFolder(const DesktopSettings& settings);
// What the viewer is handed of the settings.
ViewerSettings ViewerSettingsFrom(const DesktopSettings& settings);
// Remembers the family chosen last; the file keeps every other key and group, and is replaced whole.
void WriteChosenFamily(const QString& family, const QString& settingsPath = DesktopSettingsPath());
void WritePathToInstallFolder(const QString& folder, const QString& settingsPath = DesktopSettingsPath());
void RemovePathToInstallFolder(const QString& settingsPath = DesktopSettingsPath());
