/*
 * Remembers which family the user last looked at and picks the one to open on. RememberFamily
 * reads the settings text, edits one key with WithIniValue and, if that changed anything, lets
 * ReplaceFile swap in the new file. IniValue reads with the same line helpers, so both agree on
 * what counts as a group or a key. OpeningFamily and FamilyAfterReading turn a title into an
 * index, as titles survive a new reading while positions may not.
 */
#include "extensions/fmcore/PageSettings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view SettingsGroup = "Page", FamilyKey = "Family";

std::string_view Trimmed(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// The lines of an INI text, each with its line break.
std::vector<std::string_view> Lines(std::string_view ini)
{
    // The pieces are views into ini, so that text has to outlive them. Joined again they give
    // exactly the input, which lets WithIniValue leave other lines as they are.
    std::vector<std::string_view> lines;
    while (!ini.empty()) {
        // A last line without a break makes find return npos, and the minimum then picks the final
        // character. "a\nb" splits into "a\n" and "b".
        const size_t end = std::min(ini.find('\n'), ini.size() - 1) + 1;
        lines.push_back(ini.substr(0, end));
        ini.remove_prefix(end);
    }
    return lines;
}

std::optional<std::string_view> GroupName(std::string_view line)
{
    const std::string_view text = Trimmed(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    return text.substr(1, text.size() - 2);
}

// The key a line sets; empty for comments and blank lines.
std::string_view KeyOf(std::string_view line)
{
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == ';' || text.front() == '#' || text.find('=') == std::string_view::npos)
        return {};
    return Trimmed(text.substr(0, text.find('=')));
}

// QSettings quotes a string it could not write plainly.
std::string_view Unquoted(std::string_view value)
{
    // The size check keeps a single quote mark from counting as both the opening and the closing
    // one.
    return value.size() >= 2 && value.front() == '"' && value.back() == '"' ? value.substr(1, value.size() - 2) : value;
}

std::string HomeFolder()
{
    // An empty HOME counts as unset, and the user database is asked instead.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "";
}

// The slash stays on the end, which MakeFolders needs in order to reach the last folder. A bare
// file name gives an empty text.
std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('/') + 1); }

bool MakeFolders(const std::string& folder)
{
    // Starting at 1 skips the root's slash. For "/a/b/" it makes "/a" and then "/a/b", and takes
    // folders that exist as done. On failure errno is left for the caller to report.
    for (size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1))
        if (mkdir(folder.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return true;
}

// The file a link at path points to, or path itself, as QSaveFile writes through links too.
std::string WrittenFile(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    // A link that does not resolve falls back to its own path.
    char* target = realpath(path.c_str(), nullptr);
    std::string resolved = target ? target : path;
    std::free(target);
    return resolved;
}

bool WriteAll(int fd, std::string_view content)
{
    // One write may take only part of the content, so the rest is offered again; a call
    // interrupted by a signal is repeated.
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Replaces the file by a new one in one rename; a new file is the user's alone, a replaced one keeps its mode.
bool ReplaceFile(const std::string& file, std::string_view content, std::string& error)
{
    struct stat status {};
    // Read before the rename, while the old file is still there to ask.
    const mode_t mode = stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0600;
    // The temporary file sits in the same folder because a rename cannot cross file systems.
    // mkstemp fills in the X's in place, so the string then holds the real name.
    std::string temporary = file + ".XXXXXX";
    if (!MakeFolders(Folder(file))) {
        error = std::strerror(errno);
        return false;
    }
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, content) && fchmod(fd, mode) == 0;
    // Kept because close may overwrite errno before the message is made.
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(temporary.c_str(), file.c_str()) == 0)
        return true;
    // If the content was written, errno comes from close or from rename, since rename is skipped
    // after a failed close. The message is made before unlink can change errno.
    error = std::strerror(written ? errno : writeErrno);
    unlink(temporary.c_str());
    return false;
}

} // namespace

std::string SettingsFilePath()
{
    // As Qt, which ignores a relative XDG_CONFIG_HOME as the XDG base directories ask.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The leading slash is the test, so an unset, empty or relative value falls back to the home
    // folder.
    const std::string folder = config && *config == '/' ? config : HomeFolder() + "/.config";
    return folder + "/tagrove/tagrove.conf";
}

std::string IniValue(std::string_view ini, std::string_view group, std::string_view key)
{
    // A group may appear more than once in the text; the first matching key in any of its parts
    // wins.
    bool inGroup = false;
    for (std::string_view line : Lines(ini)) {
        if (const std::optional<std::string_view> name = GroupName(line))
            inGroup = *name == group;
        else if (inGroup && KeyOf(line) == key)
            return std::string(Unquoted(Trimmed(line.substr(line.find('=') + 1))));
    }
    return {};
}

std::string WithIniValue(std::string_view ini, std::string_view group, std::string_view key, std::string_view value)
{
    const std::string setting = std::string(key) + '=' + std::string(value) + '\n';
    std::string out;
    bool inGroup = false, done = false;
    size_t groupEnd = 0; // after the group's last line that is not blank
    const auto insertInGroup = [&] {
        // With "[Page]\nA=1\n\n[B]\n" the setting goes in at 11, right after "A=1" and before the
        // blank line. If the last line has no break, one is added first so that the two do not run
        // together.
        out.insert(groupEnd, groupEnd > 0 && out[groupEnd - 1] != '\n' ? '\n' + setting : setting);
        done = true;
    };
    for (std::string_view line : Lines(ini)) {
        if (const std::optional<std::string_view> name = GroupName(line)) {
            // The next heading ends the group, so a key not met by now is added before that
            // heading is copied.
            if (inGroup && !done)
                insertInGroup();
            inGroup = *name == group;
            out += line;
            // Counting the heading itself gives a group without any lines a place to insert at.
            groupEnd = out.size();
            continue;
        }
        if (inGroup && KeyOf(line) == key) {
            // The first one is replaced where it is, any later one dropped.
            if (!done)
                out += setting;
            done = true;
            continue;
        }
        out += line;
        if (inGroup && !Trimmed(line).empty())
            groupEnd = out.size();
    }
    if (inGroup && !done)
        insertInGroup();
    if (done)
        return out;
    // Without such a group a new one goes at the end, set off by a blank line.
    if (!out.empty())
        out += out.back() == '\n' ? "\n" : "\n\n";
    return out + '[' + std::string(group) + "]\n" + setting;
}

std::string RememberedFamily(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string ini((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return IniValue(ini, SettingsGroup, FamilyKey);
}

bool RememberFamily(const std::string& path, std::string_view family, std::string& error)
{
    const std::string file = WrittenFile(path);
    std::ifstream in(file, std::ios::binary);
    // A missing file counts as an empty one. Any other failure stops here, because going on would
    // replace settings that were never read.
    if (!in && errno != ENOENT) {
        error = std::strerror(errno);
        return false;
    }
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string changed = WithIniValue(ini, SettingsGroup, FamilyKey, family);
    // Choosing the same family again writes nothing.
    return changed == ini || ReplaceFile(file, changed, error);
}

size_t OpeningFamily(const PageData& data, std::string_view remembered)
{
    const auto titled = [&](std::string_view title) {
        return std::ranges::find(data.families, title, &PageFamily::title);
    };
    auto opening = titled(remembered);
    // An empty text means that nothing was remembered, so it must not match a family whose title
    // is empty.
    if (remembered.empty() || opening == data.families.end())
        opening = titled(SummaryFamily);
    // An image without families also gives 0, which is then no valid index.
    return opening == data.families.end() ? 0 : static_cast<size_t>(opening - data.families.begin());
}

size_t FamilyAfterReading(const PageData& old, int shown, const PageData& data)
{
    // A negative or outdated index means that no family was showing, and the settings file
    // decides. A shown family that is gone from the new data falls back as on opening.
    const bool showing = shown >= 0 && static_cast<size_t>(shown) < old.families.size();
    return OpeningFamily(data, showing ? old.families[static_cast<size_t>(shown)].title : RememberedFamily(SettingsFilePath()));
}
