/*
 * Registers the program with the file managers and takes it out again. Register plans first: it
 * reads the last manifest, works out the new Thunar document and checks that the target folders
 * can be written, and only then changes the disk. The files and folders it makes are recorded in a
 * Manifest, stored as JSON. Unregister works from that record: it removes the listed files, takes
 * our parts out of the shared ones and removes the folders that are left empty.
 */
#include "desktop/Registration.h"

#include "core/TavTranslate.h"
#include "desktop/DesktopSettings.h"
#include "desktop/RegistrationEntries.h"
#include "desktop/ShellResults.h"
#include "desktop/ThunarActions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

using namespace TAVLib;

namespace {

// What the last registration changed, so that unregistering takes out exactly that.
struct Manifest {
    QStringList files;
    QStringList createdFolders; // parents first
    bool thunarFileCreated = false;
    QByteArray thunarSeedHash; // of the content a created uca.xml started with
    // Kept so that Unregister deletes an emptied settings file only if registration made it.
    bool settingsFileCreated = false;
};

const QByteArray EmptyThunarDocument = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n");

// A variable that is set but empty counts as unset.
QString EnvironmentFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

QString ThunarFilePath(const RegistrationFolders& folders) { return folders.configHome + QStringLiteral("/Thunar/uca.xml"); }

QByteArray Hash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

QString FolderOfPath(const QString& path) { return QFileInfo(path).path(); }

QString SettingsPath(const RegistrationFolders& folders)
{
    return folders.allUsers ? SystemDesktopSettingsPath() : DesktopSettingsPath();
}

bool ReadFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short write
// leaves the old content as it was.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// A missing or unparsable manifest gives empty lists and false flags, as if nothing had been
// registered.
Manifest ReadManifest(const QString& path)
{
    QByteArray bytes;
    Manifest manifest;
    if (!ReadFile(path, bytes))
        return manifest;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    manifest.files = object.value(u"files").toVariant().toStringList();
    manifest.createdFolders = object.value(u"createdFolders").toVariant().toStringList();
    manifest.thunarFileCreated = object.value(u"thunarFileCreated").toBool();
    manifest.thunarSeedHash = object.value(u"thunarSeedHash").toString().toLatin1();
    manifest.settingsFileCreated = object.value(u"settingsFileCreated").toBool();
    return manifest;
}

bool WriteManifest(const QString& path, const Manifest& manifest)
{
    const QJsonObject object{{QStringLiteral("files"), QJsonArray::fromStringList(manifest.files)},
                             {QStringLiteral("createdFolders"), QJsonArray::fromStringList(manifest.createdFolders)},
                             {QStringLiteral("thunarFileCreated"), manifest.thunarFileCreated},
                             {QStringLiteral("thunarSeedHash"), QString::fromLatin1(manifest.thunarSeedHash)},
                             {QStringLiteral("settingsFileCreated"), manifest.settingsFileCreated}};
    return WriteFile(path, QJsonDocument(object).toJson());
}

// The folder that would have to be written to create folder: itself or its nearest existing parent.
QString NearestExisting(QString folder)
{
    // With only /a existing, /a/b/c is cut to /a/b and then to /a. The second test ends the walk
    // at a path that is its own parent, such as the root.
    while (!QFileInfo::exists(folder) && QFileInfo(folder).path() != folder)
        folder = QFileInfo(folder).path();
    return folder;
}

QString FirstUnwritableFolder(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString existing = NearestExisting(folder);
        const QFileInfo info(existing);
        // Making an entry in a folder takes both write and search permission. A plain file
        // standing where a folder is needed is refused too.
        if (!info.isDir() || ::access(QFile::encodeName(existing).constData(), W_OK | X_OK) != 0)
            return existing;
    }
    return {};
}

// Creates the folder and its missing parents, recording each one made.
bool MakeFolder(const QString& folder, QStringList& created)
{
    QStringList missing;
    // Prepending puts parents first: under an existing /a, the path /a/b/c gives /a/b, then
    // /a/b/c. mkdir makes one level at a time, and each is recorded once made, so a failure
    // halfway still leaves a true record.
    for (QString path = folder; !QFileInfo::exists(path); path = QFileInfo(path).path())
        missing.prepend(path);
    for (const QString& path : missing) {
        if (!QDir().mkdir(path))
            return false;
        created << path;
    }
    return true;
}

bool Install(const InstalledFile& file, Manifest& manifest)
{
    if (!MakeFolder(FolderOfPath(file.path), manifest.createdFolders) || !WriteFile(file.path, file.content))
        return false;
    // Recorded before the permissions are set, so that Unregister also removes a file whose mode
    // could not be changed.
    manifest.files << file.path;
    if (!file.executable)
        return true;
    return QFile::setPermissions(file.path, QFile::permissions(file.path) | QFile::ExeOwner | QFile::ExeGroup
                                                | QFile::ExeOther);
}

// uca.xml as it is, or for a user without one what Thunar shows then: the first system-wide file.
QByteArray ThunarStartingDocument(const RegistrationFolders& folders)
{
    for (const QString& folder : folders.configDirs) {
        QByteArray bytes;
        if (ReadFile(folder + QStringLiteral("/Thunar/uca.xml"), bytes))
            return bytes;
    }
    return EmptyThunarDocument;
}

// uca.xml with our actions, and whether registration creates it (then from which starting content).
TavResult PlanThunarFile(const std::string& binary, const RegistrationFolders& folders, const Manifest& previous,
                         QByteArray& document, Manifest& manifest, QString& error)
{
    // The actions file belongs to a single user. Leaving document empty makes InstallAll skip it.
    if (folders.allUsers)
        return S_OK;
    const bool withActions = folders.extensions.thunar.isEmpty();
    const QString path = ThunarFilePath(folders);
    if (QFileInfo::exists(path)) {
        if (!ReadFile(path, document)) {
            error = QString::fromUtf8(Translate("%1 cannot be read; nothing was registered")).arg(path);
            return E_ACCESSDENIED;
        }
        // The file may exist only because an earlier registration made it. Without carrying over
        // the flag and hash, a second Register would make it pass for the user's own.
        manifest.thunarFileCreated = previous.thunarFileCreated;
        manifest.thunarSeedHash = previous.thunarSeedHash;
    } else if (!withActions) {
        return S_OK;
    } else {
        document = ThunarStartingDocument(folders);
        manifest.thunarFileCreated = true;
        // Hashed before our actions are merged in: Unregister takes them out again, and an equal
        // hash then means that nothing else in the file has changed.
        manifest.thunarSeedHash = Hash(document);
    }
    // With the extension installed, actions of an earlier registration come out.
    const std::optional<QString> merged = withActions
                                              ? WithOwnThunarActions(QString::fromUtf8(document), BuildThunarActions(binary))
                                              : WithoutOwnThunarActions(QString::fromUtf8(document));
    if (!merged) {
        error = QString::fromUtf8(Translate("%1 is not a Thunar actions file; nothing was registered")).arg(path);
        return E_INVALIDARG;
    }
    document = merged->toUtf8();
    return S_OK;
}

// Writes the files, uca.xml (when there is one to write) and the install folder setting; the path
// that failed, or empty.
QString InstallAll(const std::vector<InstalledFile>& files, const QByteArray& thunarDocument,
                   const RegistrationFolders& folders, const QString& helpFolder, Manifest& manifest)
{
    // Stops at the first failure; the files installed before it are already in the manifest.
    for (const InstalledFile& file : files)
        if (!Install(file, manifest))
            return file.path;
    const QString thunarPath = ThunarFilePath(folders);
    if (!thunarDocument.isEmpty()
        && (!MakeFolder(FolderOfPath(thunarPath), manifest.createdFolders) || !WriteFile(thunarPath, thunarDocument)))
        return thunarPath;
    const QString settingsPath = SettingsPath(folders);
    if (!MakeFolder(FolderOfPath(settingsPath), manifest.createdFolders))
        return settingsPath;
    WritePathToInstallFolder(helpFolder, settingsPath);
    return {};
}

// KDE keeps removed desktop entries in its service cache until the cache is rebuilt, and does not
// notice a removed folder; a user without a cache has nothing stale and gets none made. Frameworks 5
// and 6 keep caches of their own.
void RefreshKdeServiceCaches()
{
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    for (const QString& version : {QStringLiteral("5"), QStringLiteral("6")}) {
        const QString builder = QStandardPaths::findExecutable(QStringLiteral("kbuildsycoca") + version);
        if (builder.isEmpty() || cache.entryList({QStringLiteral("ksycoca%1_*").arg(version)}, QDir::Files).isEmpty())
            continue;
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(builder, {});
        // A rebuild that takes over a minute is killed. The second wait lets the killed process
        // end before its QProcess is destroyed, and returns at once after a normal finish.
        if (!process.waitForFinished(60000))
            process.kill();
        process.waitForFinished();
    }
}

} // namespace

FileManagerExtensions FileManagerExtensions::Installed()
{
    // A missing extension gives an empty path, which PlanThunarFile takes as the sign to add the
    // actions.
    const auto installed = [](const char* path) {
        return QFileInfo::exists(QString::fromUtf8(path)) ? QString::fromUtf8(path) : QString();
    };
    return {installed(TAGROVE_THUNAR_EXTENSION), installed(TAGROVE_NEMO_EXTENSION), installed(TAGROVE_NAUTILUS_EXTENSION)};
}

RegistrationFolders RegistrationFolders::ForCurrentUser()
{
    const QString home = QDir::homePath();
    return {EnvironmentFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share")),
            EnvironmentFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config")),
            EnvironmentFolder("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(u':', Qt::SkipEmptyParts), false,
            FileManagerExtensions::Installed()};
}

RegistrationFolders RegistrationFolders::ForAllUsers()
{
    // The config folders stay empty because the steps that read or write uca.xml are skipped for
    // all users.
    return {QStringLiteral("/usr/local/share"), QString(), QStringList(), true, FileManagerExtensions::Installed()};
}

QString RegistrationManifestPath(const RegistrationFolders& folders)
{
    return InstallFolder(folders.dataHome) + QStringLiteral("/registration.json");
}

TavResult Register(const std::string& binary, const RegistrationFolders& folders, QString& error)
{
    const QString manifestPath = RegistrationManifestPath(folders);
    // Read before anything is written: the manifest is replaced at the end, and only the old one
    // names the files that have become stale.
    const Manifest previous = ReadManifest(manifestPath);
    const std::vector<InstalledFile> files =
        BuildInstalledFiles(binary, folders.dataHome, !folders.allUsers && folders.extensions.nautilus.isEmpty(),
                            folders.extensions.nemo.isEmpty());
    Manifest manifest;
    QByteArray thunarDocument;
    if (const TavResult result = PlanThunarFile(binary, folders, previous, thunarDocument, manifest, error); Failed(result))
        return result;
    const QString settingsPath = SettingsPath(folders);
    // Has to be settled before InstallAll writes the settings. Once true it stays true, since on a
    // second registration the file exists because of the first.
    manifest.settingsFileCreated = previous.settingsFileCreated || !QFileInfo::exists(settingsPath);

    QStringList targets{FolderOfPath(settingsPath), FolderOfPath(manifestPath)};
    if (!folders.allUsers)
        targets << FolderOfPath(ThunarFilePath(folders));
    for (const InstalledFile& file : files)
        targets << FolderOfPath(file.path);
    // Checking all the folders before the first write is what makes "nothing was registered" true.
    if (const QString folder = FirstUnwritableFolder(targets); !folder.isEmpty()) {
        error = QString::fromUtf8(Translate("%1 cannot be written; nothing was registered")).arg(folder);
        return E_ACCESSDENIED;
    }

    // MakeFolder records only what it creates itself, so folders of earlier registrations are
    // carried over, or Unregister would leave them behind. They go in ahead of new ones, which
    // keeps parents first.
    for (const QString& folder : previous.createdFolders)
        if (QFileInfo::exists(folder))
            manifest.createdFolders << folder;
    QString failed =
        InstallAll(files, thunarDocument, folders, RegisteredHelpFolder(binary, folders.dataHome), manifest);
    // A registration in another language leaves Nautilus's submenus of the earlier one empty.
    for (const QString& stale : previous.files)
        if (!manifest.files.contains(stale) && QFile::remove(stale) && previous.createdFolders.contains(FolderOfPath(stale)))
            QDir().rmdir(FolderOfPath(stale));
    // Even a partial installation is recorded, so that unregister can take it out.
    if (!MakeFolder(FolderOfPath(manifestPath), manifest.createdFolders) || !WriteManifest(manifestPath, manifest))
        failed = manifestPath;
    if (!failed.isEmpty()) {
        error = QString::fromUtf8(Translate("%1 could not be written; unregister takes out what was")).arg(failed);
        return E_ACCESSDENIED;
    }
    return S_OK;
}

TavResult Unregister(const RegistrationFolders& folders, QString& error)
{
    const QString manifestPath = RegistrationManifestPath(folders);
    // Without a manifest there is no record of what to take out, so a repeated Unregister succeeds
    // and does nothing.
    if (!QFileInfo::exists(manifestPath))
        return S_OK;
    const Manifest manifest = ReadManifest(manifestPath);
    for (const QString& file : manifest.files)
        QFile::remove(file);

    const QString thunarPath = ThunarFilePath(folders);
    QByteArray thunarDocument;
    if (!folders.allUsers && ReadFile(thunarPath, thunarDocument)) {
        // Three cases: a file that is no actions file is left alone; one that registration made
        // and that is back to its starting content is deleted; any other is rewritten, but only if
        // taking out our actions changed it. An error here does not stop the remaining steps.
        const std::optional<QString> remaining = WithoutOwnThunarActions(QString::fromUtf8(thunarDocument));
        if (!remaining) {
            error = QString::fromUtf8(Translate("%1 is not a Thunar actions file; it was left as it is")).arg(thunarPath);
        } else if (manifest.thunarFileCreated && Hash(remaining->toUtf8()) == manifest.thunarSeedHash) {
            QFile::remove(thunarPath);
        } else if (remaining->toUtf8() != thunarDocument && !WriteFile(thunarPath, remaining->toUtf8())) {
            error = QString::fromUtf8(Translate("%1 cannot be written")).arg(thunarPath);
        }
    }

    const QString settingsPath = SettingsPath(folders);
    RemovePathToInstallFolder(settingsPath);
    // Our key is already out, so a file without keys holds nothing that anyone else has set.
    if (manifest.settingsFileCreated && QSettings(settingsPath, QSettings::IniFormat).allKeys().isEmpty())
        QFile::remove(settingsPath);

    // The manifest goes before the folders, since its own folder can be removed only when empty.
    QFile::remove(manifestPath);
    // Going backwards removes children before parents, /a/b/c before /a/b. rmdir fails on a folder
    // that holds other files, so that one stays.
    for (auto folder = manifest.createdFolders.crbegin(); folder != manifest.createdFolders.crend(); ++folder)
        QDir().rmdir(*folder);
    // Comes last so that the rebuilt caches no longer find the removed entries.
    RefreshKdeServiceCaches();
    // error doubles as the failure flag, so the caller must pass it in empty.
    return error.isEmpty() ? S_OK : E_ACCESSDENIED;
}
