// One family's tab on the GTK 3 page: its groups, rows and nested items in a tree, with the full
// text in tooltips, Ctrl+C and a context menu to copy, and "Show on map" under a summary's Location.
#pragma once

#include "extensions/fmcore/PageData.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>

// A new, empty list; failed reports why a map could not be opened.
GtkWidget* NewFamilyList(const std::string& family, std::function<void(const std::string&)> failed);
// Shows these rows (the family as the filter leaves it) in place of the list's rows.
void ShowFamilyRows(GtkWidget* list, PageFamily rows);
