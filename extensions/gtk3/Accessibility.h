// What a screen reader calls a control of the GTK 3 page.
#pragma once

#include <gtk/gtk.h>

inline void SetAccessibleName(GtkWidget* widget, const char* name)
{
    atk_object_set_name(gtk_widget_get_accessible(widget), name);
}
