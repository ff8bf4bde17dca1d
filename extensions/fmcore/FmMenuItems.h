// The menu model turned into a file manager's menu items. Thunar, Nemo and Nautilus have the same
// menu-item API under different names; Api maps it:
//   Api::Item, Api::Menu, NewItem(name, label, tip, icon), NewMenu(), Append(menu, item),
//   SetSubmenu(item, menu), and FlatSubmenus: true where submenus of extensions do not show (Nemo 5),
//   so that their entries go to the top level as "Submenu: Entry".
#pragma once

#include "extensions/fmcore/FmMenu.h"

#include <gio/gio.h>

#include <string>
#include <vector>

// Runs the command named by the item's data on the files stored with it.
void RunMenuCommand(GObject* item);
// Stores what RunMenuCommand needs on an item.
void StoreMenuCommand(GObject* item, const std::string& commandName, const std::vector<std::string>& files);

template <class Api>
typename Api::Item* NewMenuItem(const FmMenuEntry& entry, const std::vector<std::string>& files)
{
    const std::string name = "Tagrove::" + (entry.commandName.empty() ? entry.label : entry.commandName);
    typename Api::Item* item = Api::NewItem(name.c_str(), entry.label.c_str(), "Tagrove Free", FileManagerMenuIcon());
    if (entry.children.empty()) {
        StoreMenuCommand(G_OBJECT(item), entry.commandName, files);
        g_signal_connect(item, "activate", G_CALLBACK(+[](GObject* activated, gpointer) { RunMenuCommand(activated); }),
                         nullptr);
        return item;
    }
    typename Api::Menu* menu = Api::NewMenu();
    for (const FmMenuEntry& child : entry.children) {
        typename Api::Item* childItem = NewMenuItem<Api>(child, files);
        Api::Append(menu, childItem);
        g_object_unref(childItem);
    }
    Api::SetSubmenu(item, menu);
    g_object_unref(menu);
    return item;
}

// The top-level items for files (local paths, already known to qualify), in the menu's order.
template <class Api>
GList* NewMenuItems(const std::vector<std::string>& files)
{
    GList* items = nullptr;
    for (const FmMenuEntry& entry : FileManagerMenu()) {
        if (!Api::FlatSubmenus || entry.children.empty()) {
            items = g_list_append(items, NewMenuItem<Api>(entry, files));
            continue;
        }
        for (const FmMenuEntry& child : entry.children)
            items = g_list_append(items, NewMenuItem<Api>({entry.label + ": " + child.label, child.commandName, {}}, files));
    }
    return items;
}

// Local paths of the selected files; a file without one (a remote location) gives an empty path.
template <class Info>
std::vector<std::string> LocalPaths(GList* files, GFile* (*locationOf)(Info*))
{
    std::vector<std::string> paths;
    for (GList* file = files; file; file = file->next) {
        GFile* location = locationOf(static_cast<Info*>(file->data));
        char* path = location ? g_file_get_path(location) : nullptr;
        paths.emplace_back(path ? path : "");
        g_free(path);
        if (location)
            g_object_unref(location);
    }
    return paths;
}
