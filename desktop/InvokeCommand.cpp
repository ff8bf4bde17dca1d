/*
 * Runs one context-menu command from the command line. The first argument picks the command, the
 * rest become absolute paths, and CMenuCommands does the work and reports through the ShellUi
 * handed in. Wrong usage goes to stderr with status 2, while a refused selection is shown in a box
 * and ends with status 1.
 */
#include "desktop/InvokeCommand.h"

#include "desktop/ShellMenu.h"
#include "desktop/MenuCommands.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

int Usage()
{
    std::fputs(qPrintable(QCoreApplication::translate(
                   "Invoke", "usage: tagrove-desktop invoke export-xml|export-csv|import-xml|import-csv|clear|0-4 [--] FILE...\n")),
               stderr);
    return 2;
}

// File managers may hand over paths relative to the folder they show, which is our working folder.
std::string Absolute(const std::string& path)
{
    if (path.starts_with('/'))
        return path;
    std::error_code error;
    // The error_code overload does not throw when the working folder is gone; the path is then
    // passed on as it came.
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? path : (folder / path).string();
}

} // namespace

int RunInvoke(std::span<const std::string> args, ShellUi& ui)
{
    if (args.empty())
        return Usage();
    const std::optional<ShellCommand> command = ParseShellCommand(args[0]);
    if (!command)
        return Usage();
    std::span<const std::string> files = args.subspan(1);
    if (!files.empty() && files[0] == "--")
        files = files.subspan(1);
    else if (!files.empty() && files[0].starts_with('-'))
        return Usage();
    if (files.empty())
        return Usage();

    std::vector<std::string> paths;
    for (const std::string& file : files)
        paths.push_back(Absolute(file));
    CMenuCommands extension(ui);
    // The file managers' own filters cannot see every case, so the first file is checked here.
    if (TAVLib::Failed(extension.Initialize(paths))) {
        ui.ShowMessage(ShellUi::BoxIcon::Error, ShellCaption(),
                       QCoreApplication::translate("Invoke", "\"%1\" is not an image type that Tagrove reads. Nothing was changed.")
                           .arg(QFile::decodeName(QByteArray::fromStdString(paths.front()))));
        return 1;
    }
    // The command's value doubles as its menu offset, the only kind of verb that InvokeCommand
    // accepts.
    return TAVLib::Succeeded(extension.InvokeCommand(static_cast<uint32_t>(*command))) ? 0 : 1;
}
