// The Thunar extension: the "Tagrove Free" page in the Properties dialog and the menu entries.
#include "extensions/fmcore/FmMenuItems.h"
#include "extensions/fmcore/FmSelection.h"
#include "extensions/fmcore/PageTexts.h"
#include "extensions/gtk3/MetadataPage.h"

#include <gtk/gtk.h>
// Some of its headers declare functions without C linkage.
extern "C" {
#include <thunarx/thunarx.h>
}

namespace {

// Adapter through which the shared NewMenuItems template builds Thunar's menus, with the same
// member names as for the other file managers.
struct ThunarMenuApi {
    using Item = ThunarxMenuItem;
    using Menu = ThunarxMenu;
    static constexpr bool FlatSubmenus = false;
    static Item* NewItem(const char* name, const char* label, const char* tip, const char* icon)
    {
        return thunarx_menu_item_new(name, label, tip, icon);
    }
    static Menu* NewMenu() { return thunarx_menu_new(); }
    static void Append(Menu* menu, Item* item) { thunarx_menu_append_item(menu, item); }
    // Thunar's function is called set_menu, not set_submenu; the adapter hides the difference from
    // the template.
    static void SetSubmenu(Item* item, Menu* menu) { thunarx_menu_item_set_menu(item, menu); }
};

std::vector<std::string> SelectedPaths(GList* files) { return LocalPaths(files, thunarx_file_info_get_location); }

GList* GetFileMenuItems(ThunarxMenuProvider*, GtkWidget*, GList* files)
{
    const std::vector<std::string> paths = SelectedPaths(files);
    // With nothing to offer, the result is null, which GLib treats as an empty list.
    return MenuApplies(paths) ? NewMenuItems<ThunarMenuApi>(paths) : nullptr;
}

GList* GetPages(ThunarxPropertyPageProvider*, GList* files)
{
    const std::vector<std::string> paths = SelectedPaths(files);
    // Must precede paths.front(), which is undefined on an empty vector.
    if (!PageApplies(paths))
        return nullptr;
    // Unlike Nemo's, Thunar's property page is itself a container widget and takes its title as
    // text, so the metadata page goes inside it.
    GtkWidget* page = thunarx_property_page_new("Tagrove Free");
    gtk_container_add(GTK_CONTAINER(page), NewMetadataPage(paths.front()));
    // Only the outer page needs showing; NewMetadataPage has already shown its own content.
    gtk_widget_show(page);
    return g_list_prepend(nullptr, page);
}

// Takes the typed interface, leaving the cast from gpointer to the lambda that calls it during
// registration.
void InitMenuProvider(ThunarxMenuProviderIface* iface) { iface->get_file_menu_items = GetFileMenuItems; }

void InitPageProvider(ThunarxPropertyPageProviderIface* iface) { iface->get_pages = GetPages; }

// Filled by RegisterProviderType; static because thunar_extension_list_types returns a pointer to
// it.
GType ProviderType = 0;

void RegisterProviderType(ThunarxProviderPlugin* plugin)
{
    const GTypeInfo info = {sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(GObject), 0, nullptr,
                            nullptr};
    // Registers through the plugin that Thunar passed in, and both interfaces below are attached
    // to the resulting type.
    ProviderType = thunarx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "TagroveThunarProvider", &info, GTypeFlags(0));
    const GInterfaceInfo menu = {+[](gpointer iface, gpointer) { InitMenuProvider(static_cast<ThunarxMenuProviderIface*>(iface)); },
                                 nullptr, nullptr};
    thunarx_provider_plugin_add_interface(plugin, ProviderType, THUNARX_TYPE_MENU_PROVIDER, &menu);
    const GInterfaceInfo pages = {+[](gpointer iface, gpointer) { InitPageProvider(static_cast<ThunarxPropertyPageProviderIface*>(iface)); },
                                  nullptr, nullptr};
    thunarx_provider_plugin_add_interface(plugin, ProviderType, THUNARX_TYPE_PROPERTY_PAGE_PROVIDER, &pages);
}

} // namespace

extern "C" {

G_MODULE_EXPORT void thunar_extension_initialize(ThunarxProviderPlugin* plugin)
{
    // Returns null when the running thunarx suits the headers used for the build, otherwise a
    // message. In that case the function leaves before registering a type with a library that does
    // not match.
    if (const char* mismatch = thunarx_check_version(THUNARX_MAJOR_VERSION, THUNARX_MINOR_VERSION, THUNARX_MICRO_VERSION)) {
        // The message is passed as an argument, so a percent sign in it is not taken as a format.
        g_warning("Tagrove: %s", mismatch);
        return;
    }
    // The module stays loaded: the page's callbacks and the child watches live in it.
    thunarx_provider_plugin_set_resident(plugin, TRUE);
    BindPageCatalogue();
    RegisterProviderType(plugin);
}

// Does nothing, as the module is resident and each page releases its state when its widget is
// destroyed.
G_MODULE_EXPORT void thunar_extension_shutdown() {}

G_MODULE_EXPORT void thunar_extension_list_types(const GType** types, gint* count)
{
    *types = &ProviderType;
    *count = 1;
}
}
