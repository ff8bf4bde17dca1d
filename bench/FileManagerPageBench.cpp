// The Thunar and Nemo page: time from creating it for a camera JPEG to its tabs filled and drawn
// (the reading child process, parsing, building the trees), median of 20. Runs under a display:
//     TAGROVE_CLI=build/tagrove xvfb-run -a build/bench/file_manager_page_bench [PHOTO]
#include "extensions/gtk3/MetadataPage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

GtkNotebook* FindNotebook(GtkWidget* page)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(page));
    GtkNotebook* notebook = nullptr;
    for (GList* child = children; child; child = child->next)
        if (GTK_IS_NOTEBOOK(child->data))
            notebook = GTK_NOTEBOOK(child->data);
    g_list_free(children);
    return notebook;
}

double MillisecondsToShow(const char* photo)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 600);
    const auto start = std::chrono::steady_clock::now();
    GtkWidget* page = NewMetadataPage(photo);
    gtk_container_add(GTK_CONTAINER(window), page);
    gtk_widget_show(window);
    GtkNotebook* notebook = FindNotebook(page);
    while (!gtk_widget_get_visible(GTK_WIDGET(notebook)) || gtk_notebook_get_n_pages(notebook) == 0)
        gtk_main_iteration();
    // Layout and drawing of the filled page.
    while (gtk_events_pending())
        gtk_main_iteration();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    gtk_widget_destroy(window);
    while (gtk_events_pending())
        gtk_main_iteration();
    return took.count();
}

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    const char* photo = argc > 1 ? argv[1] : TAGROVE_CAMERA_PHOTO;
    MillisecondsToShow(photo); // warms the caches, as a file manager that ran before has them
    std::vector<double> times;
    for (int run = 0; run < 20; ++run)
        times.push_back(MillisecondsToShow(photo));
    std::ranges::sort(times);
    std::printf("page filled and drawn: median %.1f ms, min %.1f ms, max %.1f ms (20 runs, %s)\n",
                (times[9] + times[10]) / 2, times.front(), times.back(), photo);
    return 0;
}
