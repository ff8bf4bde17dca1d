// The Nemo extension: the "Tagrove Free" page in the Properties dialog and the menu entries.
#include "extensions/fmcore/FmMenuItems.h"
#include "extensions/fmcore/FmSelection.h"
#include "extensions/fmcore/PageTexts.h"
#include "extensions/gtk3/MetadataPage.h"

#include <libnemo-extension/nemo-file-info.h>
#include <libnemo-extension/nemo-menu-provider.h>
#include <libnemo-extension/nemo-property-page-provider.h>

namespace {

// Adapter that lets the shared NewMenuItems template build Nemo's menus; calls are resolved at
// compile time, so a missing member shows up as a build error.
struct NemoMenuApi {
    using Item = NemoMenuItem;
    using Menu = NemoMenu;
    // The one constant that differs from the Nautilus and Thunar adapters, where it is false.
    static constexpr bool FlatSubmenus = true;
    static Item* NewItem(const char* name, const char* label, const char* tip, const char* icon)
    {
        return nemo_menu_item_new(name, label, tip, icon);
    }
    static Menu* NewMenu() { return nemo_menu_new(); }
    static void Append(Menu* menu, Item* item) { nemo_menu_append_item(menu, item); }
    static void SetSubmenu(Item* item, Menu* menu) { nemo_menu_item_set_submenu(item, menu); }
};

std::vector<std::string> SelectedPaths(GList* files) { return LocalPaths(files, nemo_file_info_get_location); }

GList* GetFileItems(NemoMenuProvider*, GtkWidget*, GList* files)
{
    const std::vector<std::string> paths = SelectedPaths(files);
    // Null is the empty GList and means no entries for this selection.
    return MenuApplies(paths) ? NewMenuItems<NemoMenuApi>(paths) : nullptr;
}

GList* GetPages(NemoPropertyPageProvider*, GList* files)
{
    const std::vector<std::string> paths = SelectedPaths(files);
    // Guards paths.front() below, which must not run on an empty vector.
    if (!PageApplies(paths))
        return nullptr;
    GtkWidget* label = gtk_label_new("Tagrove Free");
    // Begins reading the image immediately and shows itself, so no show call is needed here for
    // the content.
    GtkWidget* content = NewMetadataPage(paths.front());
    // Nemo takes the tab's label as a widget, separate from the content; the name is an identifier
    // and is not translated.
    return g_list_prepend(nullptr, nemo_property_page_new("Tagrove::page", label, content));
}

// Set by RegisterProviderType and read through its address by nemo_module_list_types, so it must
// outlive both calls.
GType ProviderType = 0;

void RegisterProviderType(GTypeModule* module)
{
    // Plain GObject sizes, as the provider keeps no data of its own; the state of a page belongs
    // to its widget.
    const GTypeInfo info = {sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(GObject), 0, nullptr,
                            nullptr};
    // The interfaces below are added to the type returned here, so this comes first.
    ProviderType = g_type_module_register_type(module, G_TYPE_OBJECT, "TagroveNemoProvider", &info, GTypeFlags(0));
    const GInterfaceInfo menu = {
        +[](gpointer iface, gpointer) { static_cast<NemoMenuProviderIface*>(iface)->get_file_items = GetFileItems; },
        nullptr, nullptr};
    g_type_module_add_interface(module, ProviderType, NEMO_TYPE_MENU_PROVIDER, &menu);
    const GInterfaceInfo pages = {
        +[](gpointer iface, gpointer) { static_cast<NemoPropertyPageProviderIface*>(iface)->get_pages = GetPages; },
        nullptr, nullptr};
    g_type_module_add_interface(module, ProviderType, NEMO_TYPE_PROPERTY_PAGE_PROVIDER, &pages);
}

} // namespace

extern "C" {

// Nemo's entry point on loading the module; the type must be registered by the time the type list
// is requested.
G_MODULE_EXPORT void nemo_module_initialize(GTypeModule* module)
{
    BindPageCatalogue();
    RegisterProviderType(module);
}

// Empty because the module holds no resources beyond the registered type; pages free their own
// state when destroyed.
G_MODULE_EXPORT void nemo_module_shutdown() {}

G_MODULE_EXPORT void nemo_module_list_types(const GType** types, int* count)
{
    *types = &ProviderType;
    *count = 1;
}
}
