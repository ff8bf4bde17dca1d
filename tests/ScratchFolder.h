// A fresh folder per test, with the user's trash pointed inside it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Gives one object's lifetime a unique temporary directory and points XDG_DATA_HOME at a data
// folder inside it, while the destructor restores the variable and then deletes the tree. The
// variable belongs to the whole process, so objects that overlap must be destroyed in reverse
// order of creation. The free functions read back what a test left on disk.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tagrove-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so the pattern must be writable
        // and holds the real name afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch folder");
        m_path = pattern;
        if (const char* dataHome = std::getenv("XDG_DATA_HOME"))
            m_savedDataHome = dataHome;
        setenv("XDG_DATA_HOME", (m_path + "/data").c_str(), 1);
    }
    ~ScratchFolder()
    {
        if (m_savedDataHome)
            setenv("XDG_DATA_HOME", m_savedDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string HomeTrash() const { return m_path + "/data/Trash"; }

    // Writes the file (creating its folders) and returns its path.
    std::string Write(const std::string& relativePath, const std::string& content) const
    {
        const std::filesystem::path path = m_path + "/" + relativePath;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the content is flushed
        // before the caller gets the path.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

private:
    std::string m_path;
    // Empty when the variable was unset, which differs from being set to an empty string.
    std::optional<std::string> m_savedDataHome;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names in the folder, sorted; none when it does not exist.
inline std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
