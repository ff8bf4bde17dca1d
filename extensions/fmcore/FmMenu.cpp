/*
 * Turns the shell's context menu into the tree of labels and command names that file managers
 * show, and builds the argument vectors for the tools. A command travels by name, which
 * InvokeArguments later puts on the command line with the selected files.
 */
#include "extensions/fmcore/FmMenu.h"

#include "core/TavTranslate.h"
#include "desktop/ShellMenu.h"

namespace {

// Recurses into popups and keeps the order; items of another kind are dropped.
std::vector<FmMenuEntry> EntriesOf(const ShellMenu& menu)
{
    std::vector<FmMenuEntry> entries;
    for (const ShellMenuItem& item : menu) {
        if (item.kind == ShellMenuItem::Kind::Popup)
            entries.push_back({TAVLib::Translate(item.text.c_str()), {}, EntriesOf(item.children)});
        else if (item.kind == ShellMenuItem::Kind::Command)
            entries.push_back({TAVLib::Translate(item.text.c_str()), std::string(NameOf(static_cast<ShellCommand>(item.id))), {}});
    }
    return entries;
}

} // namespace

std::vector<FmMenuEntry> FileManagerMenu() { return EntriesOf(BuildContextMenu(0)); }

const char* FileManagerMenuIcon() { return "image-x-generic"; }

std::vector<std::string> InvokeArguments(const std::string& desktop, const std::string& commandName,
                                         std::span<const std::string> files)
{
    // The "--" marks the end of options, so a file called "-x.jpg" is not meant as one.
    std::vector<std::string> args{desktop, "invoke", commandName, "--"};
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

std::vector<std::string> EditArguments(const std::string& desktop, const std::string& image)
{
    return {desktop, "edit", "--", image};
}

std::vector<std::string> ShowArguments(const std::string& cli, const std::string& image)
{
    return {cli, "show", "--json", "--", image};
}
