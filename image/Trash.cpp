/*
 * Puts a file's current content into a freedesktop.org trash while the file keeps its path.
 * AddToTrash checks the path, ChooseTrash picks and prepares a trash folder, and AddEntry reserves
 * a name with an exclusively created record before it links or copies the content. The folders are
 * synced last, and a step that fails takes back what was added for that name. System calls on
 * files go through the TavFileOps passed down, and errors travel up as TavResult values made from
 * errno.
 */
#include "image/Trash.h"

#include "core/TavTextUtil.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace TAVLib {

namespace {

// Trash folders are open to their owner alone, as they gather files from folders with other
// permissions.
constexpr mode_t kPrivateFolderMode = 0700;
// Bounds the search for a free name; after that many taken names AddEntry gives up with EEXIST.
constexpr int kMaxNameAttempts = 1000;

// A trash folder and where its Path= values are relative to ("" for absolute paths).
struct TrashLocation {
    std::string root;
    std::string pathBase;
};

std::string HomeTrashRoot()
{
    // Relative XDG values are invalid and must be ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    // Without a usable HOME the password database supplies the home folder. An empty result means
    // that no home trash can be named, and ChooseTrash then fails with ENOENT.
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return home ? std::string(home) + "/.local/share/Trash" : std::string();
}

// Climbs by recursion to the nearest existing folder, then creates the missing ones on the way
// back down. An existing path that is not a folder gives ENOTDIR.
TavResult MakeFolders(const TavFileOps& ops, const std::string& path)
{
    struct stat info;
    if (ops.stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? S_OK : ResultFromErrno(ENOTDIR);
    if (errno != ENOENT)
        return ResultFromErrno(errno);
    if (TavResult result = MakeFolders(ops, FolderOf(path)); Failed(result))
        return result;
    // EEXIST counts as success, since another program may have made the folder after the stat
    // above.
    if (ops.mkdir(path.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return ResultFromErrno(errno);
    return S_OK;
}

TavResult PrepareTrash(const TavFileOps& ops, const std::string& root)
{
    TavResult result = MakeFolders(ops, root + "/files");
    return Succeeded(result) ? MakeFolders(ops, root + "/info") : result;
}

// A folder at the top of a shared file system is usable only when it is really ours.
bool IsOwnFolder(const TavFileOps& ops, const std::string& path)
{
    if (ops.mkdir(path.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    // mkdir also reports EEXIST for a link or another user's folder, so this check decides. lstat
    // does not follow links, so a link fails the folder test.
    return ops.lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

// The home trash need not exist yet: its nearest existing folder tells the file system.
bool DeviceOfNearest(const TavFileOps& ops, std::string path, dev_t& device)
{
    struct stat info;
    while (ops.stat(path.c_str(), &info) != 0) {
        // The climb can go no higher than these two; without this stop a failing stat would loop
        // forever.
        if (path == "/" || path == ".")
            return false;
        path = FolderOf(path);
    }
    device = info.st_dev;
    return true;
}

// The mount point holding the file: the highest folder still on its device.
std::string TopFolderOf(const TavFileOps& ops, const std::string& path, dev_t device)
{
    std::string folder = FolderOf(path);
    while (folder != "/") {
        const std::string parent = FolderOf(folder);
        struct stat info;
        // For /mnt/usb/a/b.jpg with a file system mounted at /mnt/usb, the climb goes from
        // /mnt/usb/a to /mnt/usb and stops there, because /mnt is on another device.
        if (ops.stat(parent.c_str(), &info) != 0 || info.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

bool FindTopFolderTrash(const TavFileOps& ops, const std::string& topFolder, TrashLocation& location)
{
    const std::string uid = std::to_string(getuid());
    // The root becomes an empty string, so that the names built below start with one slash and not
    // two.
    const std::string base = topFolder == "/" ? std::string() : topFolder;
    // An administrator's shared .Trash counts only with the sticky bit and when it is no link.
    struct stat shared;
    const std::string sharedTrash = base + "/.Trash";
    if (ops.lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        const std::string root = sharedTrash + "/" + uid;
        if (IsOwnFolder(ops, root) && Succeeded(PrepareTrash(ops, root))) {
            location = {root, topFolder};
            return true;
        }
    }
    // Reached when there is no acceptable shared .Trash or the user's folder in it cannot be used.
    const std::string root = base + "/.Trash-" + uid;
    if (IsOwnFolder(ops, root) && Succeeded(PrepareTrash(ops, root))) {
        location = {root, topFolder};
        return true;
    }
    return false;
}

TavResult ChooseTrash(const TavFileOps& ops, const std::string& path, TrashLocation& location)
{
    struct stat file;
    if (ops.stat(path.c_str(), &file) != 0)
        return ResultFromErrno(errno);
    const std::string home = HomeTrashRoot();
    if (home.empty())
        return ResultFromErrno(ENOENT);
    dev_t homeDevice = 0;
    // If no device can be found for the home trash, it counts as being on another one, and the top
    // folder's trash is tried first.
    const bool homeOnSameDevice = DeviceOfNearest(ops, home, homeDevice) && homeDevice == file.st_dev;
    if (!homeOnSameDevice && FindTopFolderTrash(ops, TopFolderOf(ops, path, file.st_dev), location))
        return S_OK;
    // Failing a trash on the file's own file system, the home trash takes a copy.
    location = {home, std::string()};
    return PrepareTrash(ops, home);
}

std::string PathValue(const std::string& path, const std::string& pathBase)
{
    if (pathBase.empty())
        return path;
    // With the base /mnt/usb, 8 + 1 characters go and /mnt/usb/a/b.jpg becomes a/b.jpg. The base /
    // already ends in the slash, so only 1 goes.
    return path.substr(pathBase == "/" ? 1 : pathBase.size() + 1);
}

// Local time without a zone, as the trash specification wants it.
std::string DeletionDate()
{
    const time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &local);
    return text.data();
}

// "photo.jpg", then "photo.2.jpg", "photo.3.jpg", ... keeping the extension for file managers.
std::string TrashName(const std::string& fileName, int attempt)
{
    if (attempt == 1)
        return fileName;
    const size_t dot = fileName.rfind('.');
    // A leading dot does not start an extension: .profile becomes .profile.2, and README becomes
    // README.2. Only the last dot counts, so a.tar.gz becomes a.tar.2.gz.
    const size_t stemEnd = (dot == std::string::npos || dot == 0) ? fileName.size() : dot;
    return fileName.substr(0, stemEnd) + "." + std::to_string(attempt) + fileName.substr(stemEnd);
}

// Writes the whole record and syncs it. On failure the partial record stays, and AddEntry removes
// it.
TavResult WriteInfoFile(const TavFileOps& ops, int fd, const std::string& pathValue)
{
    const std::string record =
        "[Trash Info]\nPath=" + EscapeTrashPath(pathValue) + "\nDeletionDate=" + DeletionDate() + "\n";
    TavOpenFile file(ops, fd);
    TavResult result = WriteAll(ops, fd, {reinterpret_cast<const uint8_t*>(record.data()), record.size()});
    if (Succeeded(result) && ops.fsync(fd) != 0)
        result = ResultFromErrno(errno);
    // Closed explicitly on success, so that an error reported only at closing still fails the
    // entry.
    return Succeeded(result) ? file.Close() : result;
}

TavResult CopyContent(const TavFileOps& ops, int from, int to)
{
    std::array<uint8_t, 65536> buffer;
    for (;;) {
        const ssize_t count = ops.read(from, buffer.data(), buffer.size());
        // A read interrupted by a signal has transferred nothing and is simply repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return ResultFromErrno(errno);
        if (count == 0)
            return S_OK;
        if (TavResult result = WriteAll(ops, to, {buffer.data(), static_cast<size_t>(count)}); Failed(result))
            return result;
    }
}

TavResult CopyFile(const TavFileOps& ops, const std::string& from, const std::string& to)
{
    struct stat info;
    if (ops.stat(from.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    const int source = ops.open(from.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (source < 0)
        return ResultFromErrno(errno);
    TavOpenFile sourceFile(ops, source);
    // O_EXCL keeps an existing file from being overwritten. That failure returns before the unlink
    // below, so a file that was already there is left alone and AddEntry can try the next name.
    const int target = ops.open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (target < 0)
        return ResultFromErrno(errno);
    TavOpenFile targetFile(ops, target);
    TavResult result = CopyContent(ops, source, target);
    // The source's mode is set only after the content is complete; until then the copy is 0600.
    // The mask drops the file type: 0100644 becomes 0644.
    if (Succeeded(result) && ops.fchmod(target, info.st_mode & 07777) != 0)
        result = ResultFromErrno(errno);
    if (Succeeded(result) && ops.fsync(target) != 0)
        result = ResultFromErrno(errno);
    if (Succeeded(result))
        result = targetFile.Close();
    if (Failed(result))
        ops.unlink(to.c_str());
    return result;
}

// Errors that rule out a hard link but not a copy: another file system, links refused or not
// supported, or a file already at its link limit.
bool CannotLinkHere(int error)
{
    return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// A link shares the file's data, so writing into the original in place would change the trashed
// content too; the caller has to replace or remove the path instead. EEXIST is passed on without a
// copy.
TavResult PlaceContent(const TavFileOps& ops, const std::string& from, const std::string& to)
{
    if (ops.link(from.c_str(), to.c_str()) == 0)
        return S_OK;
    return CannotLinkHere(errno) ? CopyFile(ops, from, to) : ResultFromErrno(errno);
}

// Syncing a file does not secure its name in the folder, so both folders are synced before the
// caller may give up the original.
TavResult SyncTrashFolders(const TavFileOps& ops, const TrashLocation& location)
{
    TavResult result = SyncFolder(ops, location.root + "/files");
    return Succeeded(result) ? SyncFolder(ops, location.root + "/info") : result;
}

// The record is created first and exclusively: it reserves the name, as other trash users expect.
TavResult AddEntry(const TavFileOps& ops, const std::string& path, const TrashLocation& location, TavTrashEntry& entry)
{
    const std::string fileName = path.substr(path.rfind('/') + 1);
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const std::string name = TrashName(fileName, attempt);
        const TavTrashEntry candidate{location.root + "/files/" + name, location.root + "/info/" + name + ".trashinfo"};
        const int fd = ops.open(candidate.infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return ResultFromErrno(errno);
        TavResult result = WriteInfoFile(ops, fd, PathValue(path, location.pathBase));
        if (Succeeded(result))
            result = PlaceContent(ops, path, candidate.filePath);
        if (Succeeded(result)) {
            result = SyncTrashFolders(ops, location);
            // The content goes before its record, which holds the name until the unlink below.
            if (Failed(result))
                ops.unlink(candidate.filePath.c_str());
        }
        if (Succeeded(result)) {
            // The caller's entry is set only here, so a failure leaves it untouched.
            entry = candidate;
            return S_OK;
        }
        ops.unlink(candidate.infoPath.c_str());
        // A leftover file without its record also blocks the name.
        if (result != ResultFromErrno(EEXIST))
            return result;
    }
    return ResultFromErrno(EEXIST);
}

// Plain ranges instead of isalnum keep the result independent of the locale; bytes from 0x80 up
// never match.
bool IsUnreserved(unsigned char c)
{
    constexpr std::string_view marks = "-_.!~*'()";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           marks.find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

TavResult AddToTrash(const std::string& absolutePath, TavTrashEntry& entry, const TavFileOps& ops)
{
    // A trailing slash, which includes the path / itself, would leave AddEntry with an empty file
    // name.
    if (absolutePath.empty() || absolutePath[0] != '/' || absolutePath.back() == '/')
        return E_INVALIDARG;
    TrashLocation location;
    TavResult result = ChooseTrash(ops, absolutePath, location);
    return Succeeded(result) ? AddEntry(ops, absolutePath, location, entry) : result;
}

// Removes the content first, so that the record reserves the name until the end. Failures are
// ignored and not reported.
void RemoveTrashEntry(const TavTrashEntry& entry, const TavFileOps& ops)
{
    ops.unlink(entry.filePath.c_str());
    ops.unlink(entry.infoPath.c_str());
}

std::string EscapeTrashPath(std::string_view path)
{
    std::string escaped;
    for (const char c : path) {
        // Where char is signed, a byte such as 0xC3 would be negative and print as FFFFFFC3 rather
        // than C3.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '/' || IsUnreserved(byte))
            escaped += c;
        else
            AppendFormat(escaped, "%%%02X", byte);
    }
    return escaped;
}

} // namespace TAVLib
