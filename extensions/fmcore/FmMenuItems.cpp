#include "extensions/fmcore/FmMenuItems.h"

#include "extensions/fmcore/ChildRun.h"
#include "extensions/fmcore/ToolPaths.h"

namespace {

struct MenuCommand {
    std::string name;
    std::vector<std::string> files;
};

constexpr const char* CommandKey = "tagrove-command";

} // namespace

void StoreMenuCommand(GObject* item, const std::string& commandName, const std::vector<std::string>& files)
{
    g_object_set_data_full(item, CommandKey, new MenuCommand{commandName, files},
                           [](gpointer data) { delete static_cast<MenuCommand*>(data); });
}

void RunMenuCommand(GObject* item)
{
    const auto* command = static_cast<const MenuCommand*>(g_object_get_data(item, CommandKey));
    if (!command)
        return;
    std::string error;
    // The command reports its own result in a box; a failure to start it goes to the log.
    if (!StartDetached(InvokeArguments(TagroveDesktopPath(), command->name, command->files), error))
        g_warning("Tagrove: %s", error.c_str());
}

