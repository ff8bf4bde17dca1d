/*
 * Reads and writes a small INI file through QSettings. Each call opens the file anew, so no state
 * is shared between calls, and a writer's change is saved at the latest when its local QSettings
 * object is destroyed.
 */
#include "shell/DesktopSettings.h"

#include <QDir>
#include <QSettings>

namespace {

constexpr auto RecycleKey = "RecycleReplacedFile";
constexpr auto ThumbnailKey = "CreateMissingThumbnail";
constexpr auto InstallFolderKey = "PathToInstallFolder";

QSettings OpenSettings()
{
    // QSettings can be neither copied nor moved. Returning the temporary directly builds it in the
    // caller's variable; a named local here would not compile.
    return QSettings(DesktopSettingsPath(), QSettings::IniFormat);
}

}  // namespace

QString DesktopSettingsPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/tagrove/tagrove.conf");
}

DesktopSettings ReadDesktopSettings()
{
    const QSettings settings = OpenSettings();
    // Keys missing from the file, or a missing file, give false, false and an empty string.
    return {settings.value(RecycleKey, false).toBool(), settings.value(ThumbnailKey, false).toBool(),
            settings.value(InstallFolderKey).toString()};
}

void WritePathToInstallFolder(const QString& folder)
{
    QSettings settings = OpenSettings();
    settings.setValue(InstallFolderKey, folder);
}

void RemovePathToInstallFolder()
{
    QSettings settings = OpenSettings();
    settings.remove(InstallFolderKey);
}
