// The context menu as the file-manager extensions show it: the shell menu's entries in their order,
// and the argument vectors their commands run.
#pragma once

#include <span>
#include <string>
#include <vector>

struct FmMenuEntry {
    std::string label;
    std::string commandName; // empty for a submenu
    std::vector<FmMenuEntry> children;
};

// The file managers' menus take no separators from extensions, so the model has none.
std::vector<FmMenuEntry> FileManagerMenu();
// A themed icon name beside every entry.
const char* FileManagerMenuIcon();

// desktop invoke COMMAND -- FILE...: every selected file, each an argument of its own.
std::vector<std::string> InvokeArguments(const std::string& desktop, const std::string& commandName,
                                         std::span<const std::string> files);
// desktop edit -- IMAGE: the editor alone.
std::vector<std::string> EditArguments(const std::string& desktop, const std::string& image);
// cli show --json -- IMAGE: what the page lists.
std::vector<std::string> ShowArguments(const std::string& cli, const std::string& image);
