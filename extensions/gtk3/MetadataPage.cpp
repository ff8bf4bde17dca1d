/*
 * Shows one image's metadata as a notebook with a tab per family, filled once a child process has
 * delivered its reading. NewMetadataPage builds and connects the widgets, then calls Read, whose
 * callback passes the result to ShowData or shows the failure in their place. OnEdit starts the
 * editor, and the end of that process leads back to Read. One PageState, owned by the page widget,
 * is shared by the signal handlers and callbacks, so OnDestroy has to disconnect the notebook,
 * filter and button before freeing it.
 */
#include "extensions/gtk3/MetadataPage.h"

#include "extensions/fmcore/ChildRun.h"
#include "extensions/fmcore/FmMenu.h"
#include "extensions/fmcore/MetadataReader.h"
#include "extensions/fmcore/PageRows.h"
#include "extensions/fmcore/PageSettings.h"
#include "extensions/fmcore/PageTexts.h"
#include "extensions/fmcore/ToolPaths.h"
#include "extensions/gtk3/Accessibility.h"
#include "extensions/gtk3/FamilyList.h"

#include <memory>

namespace {

using TAVLib::Translate;

constexpr const char* StateKey = "tagrove-page-state";

// The widget pointers are borrowed: the page's containers own the widgets. The two runs are held
// here because their callbacks refer back to this state.
struct PageState {
    std::string path;
    GtkWidget* status;
    GtkWidget* restriction;
    GtkWidget* filter;
    GtkWidget* families;
    GtkWidget* editButton;
    std::shared_ptr<ChildRun> reading;
    std::shared_ptr<ChildRun> editing;
    PageData data;
    std::vector<GtkWidget*> lists; // the tabs' lists, as data.families
    bool choosing = false;         // the page selects a tab, not the user
};

void ShowStatus(PageState& state, const std::string& text)
{
    gtk_label_set_text(GTK_LABEL(state.status), text.c_str());
    gtk_widget_show(state.status);
}

void ShowFiltered(PageState& state)
{
    const std::string filter = gtk_entry_get_text(GTK_ENTRY(state.filter));
    // Filters from the unfiltered state.data each time, so shortening the filter brings rows back.
    // After a failed reading lists is empty and nothing is touched, although data still holds the
    // previous families.
    for (size_t i = 0; i < state.lists.size(); ++i)
        ShowFamilyRows(state.lists[i], FilteredFamily(state.data.families[i], filter));
}

void UpdateEditButton(PageState& state)
{
    // A successful reading with at least one family leaves lists filled; a failed one clears it.
    const bool read = !state.lists.empty();
    gtk_widget_set_sensitive(state.editButton, read && !state.editing && state.data.writeRestriction.empty());
}

void ShowData(PageState& state, PageData data)
{
    GtkNotebook* families = GTK_NOTEBOOK(state.families);
    // Must come before the tabs are removed and state.data is replaced, as it compares the old
    // families and current tab with the new data. On the first reading there is no tab and GTK
    // reports page -1.
    const size_t select = FamilyAfterReading(state.data, gtk_notebook_get_current_page(families), data);
    // Removing, adding and selecting tabs emits switch-page; the flag keeps OnSwitchPage from
    // storing those changes as the user's choice.
    state.choosing = true;
    // Page -1 means the last one, so three tabs go in the order 2, 1, 0.
    while (gtk_notebook_get_n_pages(families) > 0)
        gtk_notebook_remove_page(families, -1);
    state.data = std::move(data);
    state.lists.clear();
    for (const PageFamily& family : state.data.families) {
        GtkWidget* list = NewFamilyList(family.title, [&state](const std::string& failure) { ShowStatus(state, failure); });
        // GtkNotebook refuses to switch to a page whose child is hidden, so each list is shown
        // before the selection below.
        gtk_widget_show_all(list);
        gtk_notebook_append_page(families, list, gtk_label_new(FamilyTabTitle(family.title).c_str()));
        state.lists.push_back(list);
    }
    ShowFiltered(state);
    gtk_notebook_set_current_page(families, int(select));
    state.choosing = false;

    const bool readOnly = !state.data.writeRestriction.empty();
    if (readOnly)
        gtk_label_set_text(GTK_LABEL(state.restriction),
                           ReadOnlyText(DisplayName(state.path), state.data.writeRestriction).c_str());
    gtk_widget_set_visible(state.restriction, readOnly);
    gtk_widget_show(state.filter);
    gtk_widget_show(state.families);
    gtk_widget_hide(state.status);
}

void Read(PageState& state)
{
    ShowStatus(state, Translate("Reading metadata\u2026"));
    gtk_widget_set_sensitive(state.editButton, FALSE);
    // The new run replaces the one held from an earlier reading.
    state.reading = ReadMetadata(state.path, [&state](const MetadataReading& result) {
        if (result.failure.empty()) {
            ShowData(state, result.data);
        } else {
            // Only lists is cleared: the old tabs and data stay, hidden, so the next successful
            // reading can still work out which tab to select.
            state.lists.clear();
            gtk_widget_hide(state.families);
            gtk_widget_hide(state.filter);
            ShowStatus(state, result.failure);
        }
        UpdateEditButton(state);
    });
}

void OnEdit(GtkButton*, gpointer data)
{
    auto& state = *static_cast<PageState*>(data);
    gtk_widget_set_sensitive(state.editButton, FALSE);
    // Closing the dialog forgets the editor but leaves it open: the user may be typing in it.
    state.editing = StartWatched(EditArguments(TagroveDesktopPath(), state.path), [&state] {
        // Reset before reading again, because UpdateEditButton keeps the button disabled as long
        // as editing is set.
        state.editing.reset();
        Read(state);
    });
}

void OnSwitchPage(GtkNotebook*, GtkWidget*, guint index, gpointer data)
{
    auto& state = *static_cast<PageState*>(data);
    // The index check also covers a switch to a tab that has no matching family in data.
    if (state.choosing || index >= state.data.families.size())
        return;
    std::string error;
    // The title is stored rather than the index, as tab positions depend on which families an
    // image has. A failure to save is only logged and the page carries on.
    if (!RememberFamily(SettingsFilePath(), state.data.families[index].title, error))
        g_warning("Tagrove: the family chosen could not be remembered: %s", error.c_str());
}

// GtkSearchEntry delays search-changed briefly, so quick typing filters once rather than at each
// key.
void OnFilterChanged(GtkSearchEntry*, gpointer data) { ShowFiltered(*static_cast<PageState*>(data)); }

// The notebook switches pages while it is taken apart: nothing may reach the state after this.
void OnDestroy(GtkWidget* page, gpointer data)
{
    auto* state = static_cast<PageState*>(data);
    for (GtkWidget* widget : {state->families, state->filter, state->editButton})
        g_signal_handlers_disconnect_by_data(widget, state);
    // Clearing the key runs the deleter given in NewMetadataPage, which frees the state and
    // releases both runs. It has to stay the last step.
    g_object_set_data(G_OBJECT(page), StateKey, nullptr);
}

GtkWidget* NewLineLabel()
{
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // Selectable so the text can be copied, but never focused: a focused selectable label starts
    // with all its text selected.
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    // Has to follow gtk_label_set_selectable, which makes the label focusable itself.
    gtk_widget_set_can_focus(label, FALSE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // Keeps the label hidden through gtk_widget_show_all, until there is text for it.
    gtk_widget_set_no_show_all(label, TRUE);
    return label;
}

} // namespace

GtkWidget* NewMetadataPage(const std::string& path)
{
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(page), 6);

    // The values follow the field order of PageState; choosing, the last field, keeps its default.
    // A field added in between needs its value here at the same place.
    auto* state = new PageState{path, NewLineLabel(), NewLineLabel(), gtk_search_entry_new(), gtk_notebook_new(),
                                gtk_button_new_with_label(Translate("Edit Exif/Iptc")), nullptr, nullptr, {}, {}};
    gtk_entry_set_placeholder_text(GTK_ENTRY(state->filter), Translate("Filter by name or value"));
    SetAccessibleName(state->filter, Translate("Filter"));
    gtk_widget_set_no_show_all(state->filter, TRUE);
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(state->families), TRUE);
    SetAccessibleName(state->families, Translate("Metadata families"));
    gtk_widget_set_no_show_all(state->families, TRUE);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(buttons), state->editButton, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), state->status, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), state->restriction, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), state->filter, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), state->families, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(page), buttons, FALSE, FALSE, 0);
    // Shows the boxes and the button only; the labels, filter and notebook opted out and are shown
    // as results arrive.
    gtk_widget_show_all(page);

    g_object_set_data_full(G_OBJECT(page), StateKey, state, [](gpointer data) { delete static_cast<PageState*>(data); });
    g_signal_connect(page, "destroy", G_CALLBACK(OnDestroy), state);
    g_signal_connect(state->editButton, "clicked", G_CALLBACK(OnEdit), state);
    g_signal_connect(state->families, "switch-page", G_CALLBACK(OnSwitchPage), state);
    g_signal_connect(state->filter, "search-changed", G_CALLBACK(OnFilterChanged), state);
    Read(*state);
    return page;
}
