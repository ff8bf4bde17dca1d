// The Nautilus extension: a "Tagrove Free" section of name/value items in the Properties dialog
// (Nautilus takes no widgets there since 43) and the menu entries.
#include "extensions/fmcore/FmMenuItems.h"
#include "extensions/fmcore/FmSelection.h"
#include "extensions/fmcore/FlatItems.h"
#include "extensions/fmcore/MetadataReader.h"
#include "extensions/fmcore/PageTexts.h"

#include <gio/gio.h>
// Unlike its parts, this header declares the module's entry points without C linkage.
extern "C" {
#include <nautilus-extension.h>
}

namespace {

// Compile-time adapter for NewMenuItems, which takes it as a template argument and reaches
// Nautilus's menu calls through these names. The Nemo and Thunar adapters have the same members,
// so a change to the set concerns all three.
struct NautilusMenuApi {
    using Item = NautilusMenuItem;
    using Menu = NautilusMenu;
    static constexpr bool FlatSubmenus = false;
    static Item* NewItem(const char* name, const char* label, const char* tip, const char* icon)
    {
        return nautilus_menu_item_new(name, label, tip, icon);
    }
    static Menu* NewMenu() { return nautilus_menu_new(); }
    static void Append(Menu* menu, Item* item) { nautilus_menu_append_item(menu, item); }
    static void SetSubmenu(Item* item, Menu* menu) { nautilus_menu_item_set_submenu(item, menu); }
};

constexpr const char* ReadingKey = "tagrove-reading";

// Nautilus 43 shows an item's texts as they are; 48 reads them as Pango markup (see CMakeLists.txt).
#ifdef TAGROVE_NAUTILUS_MARKUP
constexpr FlatMarkup ItemMarkup = FlatMarkup::Pango;
#else
constexpr FlatMarkup ItemMarkup = FlatMarkup::Plain;
#endif

std::vector<std::string> SelectedPaths(GList* files) { return LocalPaths(files, nautilus_file_info_get_location); }

GList* GetFileItems(NautilusMenuProvider*, GList* files)
{
    const std::vector<std::string> paths = SelectedPaths(files);
    // A null GList is an empty list, so Nautilus adds no entries.
    return MenuApplies(paths) ? NewMenuItems<NautilusMenuApi>(paths) : nullptr;
}

void Add(GListStore* items, const std::string& name, const std::string& value)
{
    NautilusPropertiesItem* item = nautilus_properties_item_new(name.c_str(), value.c_str());
    g_list_store_append(items, item);
    // The store took its own reference, so the one from creation is dropped.
    g_object_unref(item);
}

// All at once: Nautilus makes the rows as the list changes.
void Fill(GListStore* items, const std::string& path, const MetadataReading& reading)
{
    // Both outcomes end in the same replacement: a failure becomes a single row, so the "Reading
    // metadata…" row goes away either way.
    std::vector<FlatItem> flat;
    if (reading.failure.empty())
        flat = FlatItems(reading.data, DisplayName(path), ItemMarkup);
    else
        flat.push_back({ItemText(TAVLib::Translate("Metadata"), ItemMarkup), ItemText(reading.failure, ItemMarkup)});
    std::vector<gpointer> added;
    for (const FlatItem& item : flat)
        added.push_back(nautilus_properties_item_new(item.name.c_str(), item.value.c_str()));
    // Removes all present rows and inserts the new ones with one change signal. With the
    // placeholder and 12 new items, that is position 0, 1 removed, 12 added. The store references
    // each item, hence the unref loop after it.
    g_list_store_splice(items, 0, g_list_model_get_n_items(G_LIST_MODEL(items)), added.data(), guint(added.size()));
    for (gpointer item : added)
        g_object_unref(item);
}

// Returns at once with a one-row list and lets the reading fill it later, so the dialog does not
// wait for the child process.
GList* GetModels(NautilusPropertiesModelProvider*, GList* files)
{
    const std::vector<std::string> paths = SelectedPaths(files);
    // Has to pass before paths.front() is used below, which needs at least one path.
    if (!PageApplies(paths))
        return nullptr;
    GListStore* items = g_list_store_new(NAUTILUS_TYPE_PROPERTIES_ITEM);
    Add(items, ItemText(TAVLib::Translate("Metadata"), ItemMarkup), ItemText(TAVLib::Translate("Reading metadata\u2026"), ItemMarkup));
    // The reading belongs to the list: when the dialog drops the list, the child is stopped.
    auto* reading = new std::shared_ptr<ChildRun>(ReadMetadata(
        paths.front(), [items, path = paths.front()](const MetadataReading& result) { Fill(items, path, result); }));
    g_object_set_data_full(G_OBJECT(items), ReadingKey, reading,
                           [](gpointer data) { delete static_cast<std::shared_ptr<ChildRun>*>(data); });
    NautilusPropertiesModel* model = nautilus_properties_model_new("Tagrove Free", G_LIST_MODEL(items));
    // From here on the model keeps the list alive, and with it the reading.
    g_object_unref(items);
    return g_list_prepend(nullptr, model);
}

// Zero until RegisterProviderType has run. It has static storage because
// nautilus_module_list_types hands out its address.
GType ProviderType = 0;

void RegisterProviderType(GTypeModule* module)
{
    // The provider adds no fields or class members to GObject, so the plain GObject sizes do and
    // no init functions are needed. What a dialog needs lives in its list instead.
    const GTypeInfo info = {sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(GObject), 0, nullptr,
                            nullptr};
    ProviderType = g_type_module_register_type(module, G_TYPE_OBJECT, "TagroveNautilusProvider", &info, GTypeFlags(0));
    // The unary plus turns the captureless lambda into a plain function pointer, as GInterfaceInfo
    // expects for interface_init.
    const GInterfaceInfo menu = {
        +[](gpointer iface, gpointer) { static_cast<NautilusMenuProviderInterface*>(iface)->get_file_items = GetFileItems; },
        nullptr, nullptr};
    g_type_module_add_interface(module, ProviderType, NAUTILUS_TYPE_MENU_PROVIDER, &menu);
    const GInterfaceInfo models = {
        +[](gpointer iface, gpointer) {
            static_cast<NautilusPropertiesModelProviderInterface*>(iface)->get_models = GetModels;
        },
        nullptr, nullptr};
    // One type carries both interfaces, so a single entry in the type list serves the menu and the
    // Properties dialog.
    g_type_module_add_interface(module, ProviderType, NAUTILUS_TYPE_PROPERTIES_MODEL_PROVIDER, &models);
}

} // namespace

extern "C" {

// Registration has to happen here, before Nautilus asks for the types, since that call only passes
// on ProviderType.
G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module)
{
    BindPageCatalogue();
    RegisterProviderType(module);
}

// Nothing to release: each reading is owned by the list it fills.
G_MODULE_EXPORT void nautilus_module_shutdown() {}

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* count)
{
    *types = &ProviderType;
    *count = 1;
}
}
