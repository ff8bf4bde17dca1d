#include "desktop/DesktopSettings.h"

#include "BuildInfo.h"

#include <QDir>
#include <QSettings>

namespace {

constexpr auto RecycleKey = "RecycleReplacedFile";
constexpr auto ThumbnailKey = "CreateMissingThumbnail";
constexpr auto InstallFolderKey = "PathToInstallFolder";
constexpr auto FamilyKey = "Page/Family";

QSettings OpenSettings(const QString& path = DesktopSettingsPath())
{
    // QSettings cannot be copied; this works because the returned object is built directly in the
    // caller's variable.
    return QSettings(path, QSettings::IniFormat);
}

}  // namespace

QString DesktopSettingsPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/tagrove/tagrove.conf");
}

QString SystemDesktopSettingsPath()
{
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    // Skipping empty parts makes ":/a:/b" yield "/a". An unset variable yields an empty string,
    // which the next line replaces by /etc/xdg.
    const QString first = dirs.section(u':', 0, 0, QString::SectionSkipEmpty);
    return (first.isEmpty() ? QStringLiteral("/etc/xdg") : first) + QStringLiteral("/tagrove/tagrove.conf");
}

DesktopSettings ReadDesktopSettings()
{
    const QSettings settings = OpenSettings();
    QString installFolder = settings.value(InstallFolderKey).toString();
    if (installFolder.isEmpty())
        installFolder = OpenSettings(SystemDesktopSettingsPath()).value(InstallFolderKey).toString();
    return {settings.value(RecycleKey, false).toBool(), settings.value(ThumbnailKey, false).toBool(), installFolder,
            settings.value(FamilyKey).toString()};
}

ViewerSettings ViewerSettingsFrom(const DesktopSettings& settings)
{
    return {settings.recycleReplacedFile, settings.createMissingThumbnail, HelpFolder(settings), settings.family};
}

void WriteChosenFamily(const QString& family, const QString& settingsPath)
{
    QSettings settings = OpenSettings(settingsPath);
    settings.setValue(FamilyKey, family);
}

QString InstalledHelpFolder()
{
    return QString::fromUtf8(InstalledDataFolder.data(), static_cast<qsizetype>(InstalledDataFolder.size()));
}

QString HelpFolder(const DesktopSettings& settings)
{
    return settings.pathToInstallFolder.isEmpty() ? InstalledHelpFolder() : settings.pathToInstallFolder;
}

void WritePathToInstallFolder(const QString& folder, const QString& settingsPath)
{
    QSettings settings = OpenSettings(settingsPath);
    settings.setValue(InstallFolderKey, folder);
}

void RemovePathToInstallFolder(const QString& settingsPath)
{
    QSettings settings = OpenSettings(settingsPath);
    settings.remove(InstallFolderKey);
}
