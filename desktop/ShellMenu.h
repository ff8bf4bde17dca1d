// The context menu's commands and entries, as the file managers' registrations are built from them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class ShellCommand : uint32_t { ExportXml = 0, ExportCsv = 1, ImportXml = 2, ImportCsv = 3, Clear = 4 };

struct ShellCommandName {
    ShellCommand command;
    std::string_view name; // as "tagrove-desktop invoke" takes it
};

std::span<const ShellCommandName> ShellCommandNames();
std::string_view NameOf(ShellCommand command);
// A name or an offset ("export-xml" or "0").
std::optional<ShellCommand> ParseShellCommand(std::string_view text);

struct ShellMenuItem {
    enum class Kind { Separator, Command, Popup };
    Kind kind = Kind::Separator;
    std::string text; // English: the catalogue has it in other languages

    // Command items: the first identifier plus the command's offset.
    uint32_t id = 0;
    std::vector<ShellMenuItem> children;
};

using ShellMenu = std::vector<ShellMenuItem>;

// Flag of QueryContextMenu: the caller wants the default entry only.
inline constexpr uint32_t CMF_DEFAULTONLY = 1;

// The block of entries the object adds, identifiers counted from idCmdFirst.
ShellMenu BuildContextMenu(uint32_t idCmdFirst);
