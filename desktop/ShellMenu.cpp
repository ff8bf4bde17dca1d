/*
 * Defines the context menu as a tree of items and maps its commands to the names used on the
 * command line. An item's id is the caller's first identifier plus the command's value, and the
 * same value indexes the name table.
 */
#include "desktop/ShellMenu.h"

#include "core/TavTranslate.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// The rows must stay in the order of the enum's values, without gaps, because NameOf uses the
// value as an index. Registered menu entries contain these names, so a renamed command breaks them
// until the user registers again.
constexpr std::array<ShellCommandName, 5> CommandNameTable{{
    {ShellCommand::ExportXml, "export-xml"},
    {ShellCommand::ExportCsv, "export-csv"},
    {ShellCommand::ImportXml, "import-xml"},
    {ShellCommand::ImportCsv, "import-csv"},
    {ShellCommand::Clear, "clear"},
}};

// A default item is a separator, since that is the initial value of kind.
ShellMenuItem Separator() { return {}; }

ShellMenuItem Command(std::string text, uint32_t idCmdFirst, ShellCommand command)
{
    // With idCmdFirst 100, ImportXml (2) gets 102.
    return {ShellMenuItem::Kind::Command, std::move(text), idCmdFirst + static_cast<uint32_t>(command), {}};
}

ShellMenuItem FormatPopup(std::string text, uint32_t idCmdFirst, ShellCommand xml, ShellCommand csv)
{
    return {ShellMenuItem::Kind::Popup, std::move(text), 0,
            {Command("XML", idCmdFirst, xml), Separator(), Command("CSV", idCmdFirst, csv)}};
}

} // namespace

std::span<const ShellCommandName> ShellCommandNames() { return CommandNameTable; }

std::string_view NameOf(ShellCommand command)
{
    return CommandNameTable[static_cast<size_t>(command)].name;
}

std::optional<ShellCommand> ParseShellCommand(std::string_view text)
{
    const auto named = std::ranges::find(CommandNameTable, text, &ShellCommandName::name);
    if (named != CommandNameTable.end())
        return named->command;
    uint32_t offset = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), offset);
    // The whole text must be a number below 5: "4" means Clear, while "5", "1x", "-1" and an empty
    // text give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || offset >= CommandNameTable.size())
        return std::nullopt;
    return static_cast<ShellCommand>(offset);
}

ShellMenu BuildContextMenu(uint32_t idCmdFirst)
{
    return {
        Separator(),
        FormatPopup(TAVLib::ToTranslate("Export Exif/Iptc Info"), idCmdFirst, ShellCommand::ExportXml, ShellCommand::ExportCsv),
        FormatPopup(TAVLib::ToTranslate("Import Exif/Iptc Info"), idCmdFirst, ShellCommand::ImportXml, ShellCommand::ImportCsv),
        Separator(),
        Command(TAVLib::ToTranslate("Clear Exif/Iptc/Xmp Info"), idCmdFirst, ShellCommand::Clear),
        Separator(),
    };
}
