#include "extensions/gtk3/MetadataPage.h"

#include "extensions/fmcore/ChildRun.h"
#include "extensions/fmcore/FmMenu.h"
#include "extensions/fmcore/MetadataReader.h"
#include "extensions/fmcore/PageRows.h"
#include "extensions/fmcore/ToolPaths.h"

#include <memory>

namespace {

enum Column { NameColumn, ValueColumn, TooltipColumn, ColumnCount };

constexpr const char* StateKey = "tagrove-page-state";

struct PageState {
    std::string path;
    GtkWidget* status;
    GtkWidget* families;
    GtkWidget* editButton;
    std::shared_ptr<ChildRun> reading;
    std::shared_ptr<ChildRun> editing;
};

void SetAccessibleName(GtkWidget* widget, const char* name)
{
    atk_object_set_name(gtk_widget_get_accessible(widget), name);
}

GtkTreeStore* StoreOf(const PageFamily& family)
{
    GtkTreeStore* store = gtk_tree_store_new(ColumnCount, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    for (const PageGroup& group : family.groups) {
        GtkTreeIter groupRow;
        gtk_tree_store_insert_with_values(store, &groupRow, nullptr, -1, NameColumn, group.title.c_str(), -1);
        for (const PageRow& row : group.rows) {
            char* tooltip = g_markup_escape_text(row.value.c_str(), -1);
            gtk_tree_store_insert_with_values(store, nullptr, &groupRow, -1, NameColumn, row.label.c_str(), ValueColumn,
                                              OneLineValue(row.value).c_str(), TooltipColumn, tooltip, -1);
            g_free(tooltip);
        }
    }
    return store;
}

GtkWidget* NewFamilyView(const PageFamily& family)
{
    GtkTreeStore* store = StoreOf(family);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    SetAccessibleName(view, "Properties");
    gtk_tree_view_set_tooltip_column(GTK_TREE_VIEW(view), TooltipColumn);
    GtkCellRenderer* name = gtk_cell_renderer_text_new();
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "Name", name, "text", NameColumn, nullptr);
    GtkCellRenderer* value = gtk_cell_renderer_text_new();
    // Long values end in an ellipsis; the tooltip holds them in full.
    g_object_set(value, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    GtkTreeViewColumn* valueColumn = gtk_tree_view_column_new_with_attributes("Value", value, "text", ValueColumn, nullptr);
    gtk_tree_view_column_set_expand(valueColumn, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), valueColumn);
    gtk_tree_view_column_set_resizable(gtk_tree_view_get_column(GTK_TREE_VIEW(view), NameColumn), TRUE);
    gtk_tree_view_expand_all(GTK_TREE_VIEW(view));

    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    return scrolled;
}

void ShowData(PageState& state, const PageData& data)
{
    GtkNotebook* families = GTK_NOTEBOOK(state.families);
    const int selected = gtk_notebook_get_current_page(families);
    while (gtk_notebook_get_n_pages(families) > 0)
        gtk_notebook_remove_page(families, -1);
    for (const PageFamily& family : data.families) {
        GtkWidget* view = NewFamilyView(family);
        gtk_widget_show_all(view);
        gtk_notebook_append_page(families, view, gtk_label_new(family.title.c_str()));
    }
    gtk_widget_show(state.families);
    // After an edit the same tab stays selected, or the last one when there are fewer.
    if (selected > 0)
        gtk_notebook_set_current_page(families, std::min(selected, gtk_notebook_get_n_pages(families) - 1));
    gtk_widget_hide(state.status);
}

void ShowStatus(PageState& state, const std::string& text)
{
    gtk_label_set_text(GTK_LABEL(state.status), text.c_str());
    gtk_widget_show(state.status);
}

void Read(PageState& state)
{
    ShowStatus(state, "Reading metadata\u2026");
    gtk_widget_set_sensitive(state.editButton, FALSE);
    state.reading = ReadMetadata(state.path, [&state](const MetadataReading& result) {
        if (result.failure.empty()) {
            ShowData(state, result.data);
            gtk_widget_set_sensitive(state.editButton, !state.editing);
            return;
        }
        gtk_widget_hide(state.families);
        ShowStatus(state, result.failure);
    });
}

void OnEdit(GtkButton*, gpointer data)
{
    auto& state = *static_cast<PageState*>(data);
    gtk_widget_set_sensitive(state.editButton, FALSE);
    // Closing the dialog forgets the editor but leaves it open: the user may be typing in it.
    state.editing = StartWatched(EditArguments(TagroveDesktopPath(), state.path), [&state] {
        state.editing.reset();
        Read(state);
    });
}

void OnDestroy(GtkWidget* page, gpointer) { g_object_set_data(G_OBJECT(page), StateKey, nullptr); }

} // namespace

GtkWidget* NewMetadataPage(const std::string& path)
{
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(page), 6);

    auto* state = new PageState{path, gtk_label_new(nullptr), gtk_notebook_new(), gtk_button_new_with_label("Edit Exif/Iptc"),
                                nullptr, nullptr};
    gtk_label_set_line_wrap(GTK_LABEL(state->status), TRUE);
    // Selectable so the reason can be copied, but never focused: a focused selectable label starts
    // with all its text selected.
    gtk_label_set_selectable(GTK_LABEL(state->status), TRUE);
    gtk_widget_set_can_focus(state->status, FALSE);
    gtk_label_set_xalign(GTK_LABEL(state->status), 0);
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(state->families), TRUE);
    SetAccessibleName(state->families, "Metadata families");
    gtk_widget_set_no_show_all(state->families, TRUE);
    gtk_widget_set_no_show_all(state->status, TRUE);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(buttons), state->editButton, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), state->status, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), state->families, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(page), buttons, FALSE, FALSE, 0);
    gtk_widget_show_all(page);

    g_object_set_data_full(G_OBJECT(page), StateKey, state, [](gpointer data) { delete static_cast<PageState*>(data); });
    g_signal_connect(page, "destroy", G_CALLBACK(OnDestroy), nullptr);
    g_signal_connect(state->editButton, "clicked", G_CALLBACK(OnEdit), state);
    Read(*state);
    return page;
}
