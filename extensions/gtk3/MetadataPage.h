// The "Tagrove Free" page for the GTK 3 file managers (Thunar, Nemo): the summary and a tab per
// metadata family with its groups and tags in a tree, a filter over them all, and "Edit Exif/Iptc".
// It opens on the family last chosen. The data come from the command-line tool in a child process;
// the page never parses the image itself.
#pragma once

#include <gtk/gtk.h>

#include <string>

// A new page for the image at path (a local file). It starts reading at once and shows
// "Reading metadata…" until the data or the failure arrive.
GtkWidget* NewMetadataPage(const std::string& path);
