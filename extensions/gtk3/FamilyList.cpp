/*
 * Builds the GTK 3 list that shows one family, with its context menu, tooltips and map button.
 * NewFamilyList creates the widgets once and ties a FamilyList to the returned box; ShowFamilyRows
 * then fills the box, and may do so again after each reading. Tree rows carry only display texts
 * and two indices into the shown family, and the copy and tooltip handlers use those to fetch full
 * values. The store and the shown family therefore have to change together.
 */
#include "extensions/gtk3/FamilyList.h"

#include "extensions/fmcore/PageRows.h"
#include "extensions/fmcore/PageTexts.h"
#include "extensions/gtk3/Accessibility.h"

#include <algorithm>
#include <optional>

namespace {

using TAVLib::Translate;

// The order has to match the types given to gtk_tree_store_new. GroupColumn and RowColumn index
// into FamilyList::shown, with -1 in RowColumn for a group's heading.
enum Column { LabelColumn, ValueColumn, EllipsizeColumn, WeightColumn, GroupColumn, RowColumn, ColumnCount };

// The box keeps its FamilyList under this key, and ShowFamilyRows finds it there again.
constexpr const char* ListKey = "tagrove-family-list";
// The list asks for this many rows where the screen has room for them.
constexpr int ShownRows = 18;
// The upper limit for the name column, in average characters, so that long names do not crowd out
// the values.
constexpr int NameWidth = 28;

// One per box, freed along with it. The signal handlers get a bare pointer to it, so it has to
// stay at one address.
struct FamilyList {
    GtkTreeView* tree;
    GtkCellRenderer* name;
    GtkWidget* scrolled;
    GtkWidget* map;
    GtkWidget* menu;
    GtkWidget* copyValue;
    GtkWidget* copyNameAndValue;
    std::function<void(const std::string&)> failed;
    PageFamily shown;
};

FamilyList& ListOf(gpointer data) { return *static_cast<FamilyList*>(data); }

GtkTreeStore* StoreOf(const PageFamily& family)
{
    GtkTreeStore* store = gtk_tree_store_new(ColumnCount, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INT, G_TYPE_INT, G_TYPE_INT,
                                             G_TYPE_INT);
    for (size_t g = 0; g < family.groups.size(); ++g) {
        const PageGroup& group = family.groups[g];
        GtkTreeIter heading;
        // Stays null for a group without a title, whose rows then stand at the top level, as the
        // summary's do.
        GtkTreeIter* top = nullptr;
        if (!group.title.empty()) {
            // The first of the two closing -1 values is the row index that marks a heading; the
            // second ends the argument list.
            gtk_tree_store_insert_with_values(store, &heading, nullptr, -1, LabelColumn, group.title.c_str(), EllipsizeColumn,
                                              PANGO_ELLIPSIZE_END, WeightColumn, PANGO_WEIGHT_BOLD, GroupColumn, int(g),
                                              RowColumn, -1, -1);
            top = &heading;
        }
        const std::vector<int> parents = TreeParents(group);
        // Sized up front so that pointers to its elements stay valid while rows are added. A tree
        // store's iterators survive later insertions, so a parent's can be used for any row after
        // it.
        std::vector<GtkTreeIter> rows(group.rows.size());
        for (size_t r = 0; r < group.rows.size(); ++r) {
            const PageRow& row = group.rows[r];
            // A parent always has a lower index than its items, so its iterator has been filled by
            // now.
            GtkTreeIter* parent = parents[r] < 0 ? top : &rows[static_cast<size_t>(parents[r])];
            const PangoEllipsizeMode cut = ElidesInTheMiddle(row.value) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END;
            // The store copies the strings, so the temporary one-line value may go after the call.
            // Only the display is flattened; copying and tooltips use the value in shown.
            gtk_tree_store_insert_with_values(store, &rows[r], parent, -1, LabelColumn, row.label.c_str(), ValueColumn,
                                              OneLineValue(row.value).c_str(), EllipsizeColumn, cut, WeightColumn,
                                              PANGO_WEIGHT_NORMAL, GroupColumn, int(g), RowColumn, int(r), -1);
        }
    }
    return store;
}

// In the average characters a cell's "width-chars" counts, measured in the list's font: a word of
// wide letters ("Abmessungen") takes more than its count. Headings are bold; a nested item's
// indentation counts as its arrow's two.
int LongestLabel(GtkWidget* tree, const PageFamily& family)
{
    PangoContext* context = gtk_widget_get_pango_context(tree);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, pango_context_get_font_description(context),
                                                          pango_context_get_language(context));
    // In whole pixels, as the cell counts it.
    const int average = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics)));
    pango_font_metrics_unref(metrics);
    PangoLayout* layout = gtk_widget_create_pango_layout(tree, nullptr);
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    int longest = 0;
    const auto measure = [&](const std::string& text, PangoAttrList* attributes, int indent) {
        // No letter is three times as wide as the average (a CJK one is twice): a text too short to be
        // the longest is not laid out.
        if (indent + 3 * g_utf8_strlen(text.c_str(), -1) <= longest)
            return;
        pango_layout_set_text(layout, text.c_str(), -1);
        pango_layout_set_attributes(layout, attributes);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        // Rounded up, so part of a character counts as a whole one: 50 pixels at an average of 8
        // give (50 + 7) / 8 = 7.
        longest = std::max(longest, indent + (width + average - 1) / average);
    };
    for (const PageGroup& group : family.groups) {
        measure(group.title, bold, 0);
        // The indent stops growing where TreeParents stops nesting, so deeper rows do not widen
        // the column further.
        for (const PageRow& row : group.rows)
            measure(row.label, nullptr, 2 * std::min(row.depth, DeepestTreeLevel));
    }
    pango_attr_list_unref(bold);
    g_object_unref(layout);
    return longest;
}

// The selected row's group and row (-1 for the group's heading).
std::optional<std::pair<size_t, int>> Selected(const FamilyList& list)
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // Nothing selected gives no value, which PopUp uses to grey out items and CopySelected to do
    // nothing.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(list.tree), &model, &iter))
        return std::nullopt;
    int group = 0, row = 0;
    gtk_tree_model_get(model, &iter, GroupColumn, &group, RowColumn, &row, -1);
    return std::pair{static_cast<size_t>(group), row};
}

void Copy(const FamilyList& list, const std::string& text)
{
    gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(list.tree), GDK_SELECTION_CLIPBOARD), text.c_str(), -1);
}

// A group's heading copies as its title.
void CopySelected(const FamilyList& list, bool withName)
{
    if (const auto at = Selected(list)) {
        const PageGroup& group = list.shown.groups[at->first];
        // A heading has no row to look up, so this has to come before the index is used.
        if (at->second < 0)
            return Copy(list, group.title);
        const PageRow& row = group.rows[static_cast<size_t>(at->second)];
        // The value alone is copied in full with its line breaks; together with the name it
        // becomes a single line.
        Copy(list, withName ? NameAndValueText(row) : row.value);
    }
}

void OnCopyValue(GtkMenuItem*, gpointer data) { CopySelected(ListOf(data), false); }
void OnCopyNameAndValue(GtkMenuItem*, gpointer data) { CopySelected(ListOf(data), true); }
void OnCopyAll(GtkMenuItem*, gpointer data) { Copy(ListOf(data), AllRowsText(ListOf(data).shown)); }

GtkWidget* AddMenuItem(GtkWidget* menu, const char* label, GCallback activated, FamilyList* list)
{
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    g_signal_connect(item, "activate", activated, list);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

void PopUp(FamilyList& list, const GdkEvent* event)
{
    // Checked each time the menu opens, since the selection may have changed in between. "Copy
    // All" needs no selection and is left alone.
    const bool selected = Selected(list).has_value();
    gtk_widget_set_sensitive(list.copyValue, selected);
    gtk_widget_set_sensitive(list.copyNameAndValue, selected);
    // The keyboard brings no pointer event, so the menu is then placed on the list itself.
    if (event)
        gtk_menu_popup_at_pointer(GTK_MENU(list.menu), event);
    else
        gtk_menu_popup_at_widget(GTK_MENU(list.menu), GTK_WIDGET(list.tree), GDK_GRAVITY_CENTER, GDK_GRAVITY_NORTH_WEST,
                                 nullptr);
}

gboolean OnButtonPress(GtkWidget* tree, GdkEventButton* event, gpointer data)
{
    // Any other click goes on to the tree's own handling, which selects and folds rows.
    if (!gdk_event_triggers_context_menu(reinterpret_cast<GdkEvent*>(event)))
        return FALSE;
    GtkTreePath* path = nullptr;
    // Moves the cursor to the row under the pointer first, so that the menu's copy items act on
    // that row. A click below the rows finds no path and keeps the selection as it was.
    if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(tree), int(event->x), int(event->y), &path, nullptr, nullptr, nullptr)) {
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(tree), path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    PopUp(ListOf(data), reinterpret_cast<GdkEvent*>(event));
    // Handled here, so the tree does not also treat the press as an ordinary click.
    return TRUE;
}

gboolean OnPopupMenu(GtkWidget*, gpointer data)
{
    PopUp(ListOf(data), nullptr);
    return TRUE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    // The mask drops Caps Lock and Num Lock from the state but keeps Shift, so Ctrl+Shift+C is not
    // taken. Lowering the key value covers the capital C that Caps Lock produces.
    const bool control = (event->state & gtk_accelerator_get_default_mod_mask()) == GDK_CONTROL_MASK;
    if (!control || gdk_keyval_to_lower(event->keyval) != GDK_KEY_c)
        return FALSE;
    CopySelected(ListOf(data), false);
    return TRUE;
}

// Made when asked for: a nested item's path is its parents' paths, which the rows do not repeat.
gboolean OnQueryTooltip(GtkWidget* tree, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer data)
{
    GtkTreeModel* model = nullptr;
    GtkTreePath* path = nullptr;
    GtkTreeIter iter;
    // For a tooltip asked for by keyboard this picks the cursor's row instead of the one under the
    // pointer. It hands out a path only on success, and that path is freed below.
    if (!gtk_tree_view_get_tooltip_context(GTK_TREE_VIEW(tree), &x, &y, keyboard, &model, &path, &iter))
        return FALSE;
    int group = 0, row = 0;
    gtk_tree_model_get(model, &iter, GroupColumn, &group, RowColumn, &row, -1);
    // Headings have no tooltip, and neither do rows for which RowTooltip finds nothing to say.
    const std::string text = row < 0 ? "" : RowTooltip(ListOf(data).shown.groups[size_t(group)], size_t(row));
    if (!text.empty()) {
        gtk_tooltip_set_text(tooltip, text.c_str());
        // Ties the tooltip to this row's area, so that moving to another row asks again.
        gtk_tree_view_set_tooltip_row(GTK_TREE_VIEW(tree), tooltip, path);
    }
    gtk_tree_path_free(path);
    return !text.empty();
}

gboolean OnActivateLink(GtkLinkButton* button, gpointer data)
{
    // The topmost widget is a window only when the page has been placed in one, hence the check
    // before it is used as the parent.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, gtk_link_button_get_uri(button),
                                gtk_get_current_event_time(), &error)) {
        // The message is built before the error that holds its text is freed.
        ListOf(data).failed(TAVLib::Substitute(Translate("The map could not be opened: %1"), {error->message}));
        g_error_free(error);
    }
    // Stops the button's default handler, which would open the address a second time.
    return TRUE;
}

GtkTreeViewColumn* AddColumn(GtkTreeView* tree, const char* title, int textColumn, GtkCellRenderer* text)
{
    GtkTreeViewColumn* column =
        gtk_tree_view_column_new_with_attributes(title, text, "text", textColumn, "weight", WeightColumn, nullptr);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_append_column(tree, column);
    return column;
}

// Room for ShownRows rows and the header, but never more than most of the screen.
int WantedHeight(GtkWidget* tree)
{
    // The sample has a tall letter and one that reaches below the line, for a typical row's height
    // in the list's font.
    PangoLayout* layout = gtk_widget_create_pango_layout(tree, "Ag");
    int width = 0, line = 0;
    pango_layout_get_pixel_size(layout, &width, &line);
    g_object_unref(layout);
    int separator = 0;
    gtk_widget_style_get(tree, "vertical-separator", &separator, nullptr);
    constexpr int CellPadding = 2 * 2; // a text cell's ypad above and below
    // The extra row stands for the header. A 17 pixel line with a separator of 2 gives 19 * (17 +
    // 4 + 2) = 437.
    const int wanted = (ShownRows + 1) * (line + CellPadding + separator);
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // Some displays name no primary monitor, so the first one stands in for it. With no monitor at
    // all the height goes uncapped.
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return wanted;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // On a work area 600 pixels high the limit is 360, so the 437 above would be cut to that.
    return std::min(wanted, area.height * 3 / 5);
}

GtkWidget* NewMenu(FamilyList& list)
{
    GtkWidget* menu = gtk_menu_new();
    // These two are kept because PopUp turns them on and off; the third item needs no such handle.
    list.copyValue = AddMenuItem(menu, Translate("Copy Value"), G_CALLBACK(OnCopyValue), &list);
    list.copyNameAndValue = AddMenuItem(menu, Translate("Copy Name and Value"), G_CALLBACK(OnCopyNameAndValue), &list);
    AddMenuItem(menu, Translate("Copy All"), G_CALLBACK(OnCopyAll), &list);
    gtk_widget_show_all(menu);
    // Attaching ties the menu to the tree, so it goes when the tree is destroyed. The tree
    // therefore has to exist before this function is called.
    gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(list.tree), nullptr);
    return menu;
}

} // namespace

GtkWidget* NewFamilyList(const std::string& family, std::function<void(const std::string&)> failed)
{
    // The values follow the order of the struct's members. The menu and its two items start as
    // null because building them needs the list's address.
    auto* list = new FamilyList{GTK_TREE_VIEW(gtk_tree_view_new()), gtk_cell_renderer_text_new(),
                                gtk_scrolled_window_new(nullptr, nullptr),
                                gtk_link_button_new_with_label("", Translate("Show on map")), nullptr, nullptr, nullptr,
                                std::move(failed), {}};
    GtkTreeView* tree = list->tree;
    // Only the accessible name is translated; the comparisons below use the family's fixed title.
    SetAccessibleName(GTK_WIDGET(tree), FamilyTabTitle(family).c_str());
    // Typing in the list should not open the tree view's own search box.
    gtk_tree_view_set_enable_search(tree, FALSE);
    // The summary is a plain list; the families' groups fold.
    gtk_tree_view_set_show_expanders(tree, family != SummaryFamily);
    g_object_set(list->name, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    AddColumn(tree, Translate("Name"), LabelColumn, list->name);
    GtkCellRenderer* value = gtk_cell_renderer_text_new();
    GtkTreeViewColumn* values = AddColumn(tree, Translate("Value"), ValueColumn, value);
    // Each row chooses where its value is cut, while names are cut at the end throughout.
    gtk_tree_view_column_add_attribute(values, value, "ellipsize", EllipsizeColumn);
    gtk_tree_view_column_set_expand(values, TRUE);
    // Without this the tree would never emit the query-tooltip signal connected below.
    gtk_widget_set_has_tooltip(GTK_WIDGET(tree), TRUE);
    list->menu = NewMenu(*list);

    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(list->scrolled);
    gtk_scrolled_window_set_shadow_type(scrolled, GTK_SHADOW_IN);
    // The summary's few lines keep "Show on map" right under them; the families fill the tab.
    const bool summary = family == SummaryFamily;
    // The summary grows with its rows up to the wanted height and scrolls beyond it. A family asks
    // for that height as its minimum and takes further space through the packing below.
    if (summary) {
        gtk_scrolled_window_set_propagate_natural_height(scrolled, TRUE);
        gtk_scrolled_window_set_max_content_height(scrolled, WantedHeight(GTK_WIDGET(tree)));
    } else {
        gtk_scrolled_window_set_min_content_height(scrolled, WantedHeight(GTK_WIDGET(tree)));
    }
    gtk_container_add(GTK_CONTAINER(list->scrolled), GTK_WIDGET(tree));
    gtk_widget_set_halign(list->map, GTK_ALIGN_START);
    // Keeps a show_all on the page from revealing the button; ShowFamilyRows alone decides whether
    // it is visible.
    gtk_widget_set_no_show_all(list->map, TRUE);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), list->scrolled, !summary, !summary, 0);
    gtk_box_pack_start(GTK_BOX(box), list->map, FALSE, FALSE, 0);
    // From here the box owns the list and deletes it when it goes, so callers have only the widget
    // to look after.
    g_object_set_data_full(G_OBJECT(box), ListKey, list, [](gpointer data) { delete static_cast<FamilyList*>(data); });
    g_signal_connect(tree, "button-press-event", G_CALLBACK(OnButtonPress), list);
    g_signal_connect(tree, "popup-menu", G_CALLBACK(OnPopupMenu), list);
    g_signal_connect(tree, "key-press-event", G_CALLBACK(OnKeyPress), list);
    g_signal_connect(tree, "query-tooltip", G_CALLBACK(OnQueryTooltip), list);
    g_signal_connect(list->map, "activate-link", G_CALLBACK(OnActivateLink), list);
    return box;
}

void ShowFamilyRows(GtkWidget* box, PageFamily rows)
{
    // The box has to be one that NewFamilyList returned, as the list is fetched from it by key.
    FamilyList& list = ListOf(g_object_get_data(G_OBJECT(box), ListKey));
    // The new store is built from this copy, so the indices in its rows match what the handlers
    // look up.
    list.shown = std::move(rows);
    GtkTreeStore* store = StoreOf(list.shown);
    gtk_tree_view_set_model(list.tree, GTK_TREE_MODEL(store));
    // The view holds its own reference, so dropping this one leaves the store to be freed with the
    // view or at the next replacement.
    g_object_unref(store);
    // A new model starts out folded, so each reading shows all rows again.
    gtk_tree_view_expand_all(list.tree);
    // Names are cut only beyond NameWidth characters (one more, for the rounding); the value takes
    // the rest.
    g_object_set(list.name, "width-chars", std::min(LongestLabel(GTK_WIDGET(list.tree), list.shown) + 1, NameWidth),
                 nullptr);
    const std::string link = MapLink(list.shown);
    gtk_link_button_set_uri(GTK_LINK_BUTTON(list.map), link.c_str());
    // A family without a map address hides the button, including one left over from the rows shown
    // before.
    gtk_widget_set_visible(list.map, !link.empty());
}
