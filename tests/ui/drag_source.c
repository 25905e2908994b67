/* A second application for the window tests: a small window whose area starts a drag offering
 * the text/uri-list given as its argument, as a file manager does.
 *   velmora-drag-source 'file:///home/u/a%20b.png\r\n...'   (window title "velmora-drag-source") */
#include <gtk/gtk.h>
#include <string.h>

static const char* uris;

static void give(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint info, guint time,
                 gpointer user) {
  (void)widget, (void)context, (void)info, (void)time, (void)user;
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, (const guchar*)uris, (gint)strlen(uris));
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  uris = argc > 1 ? argv[1] : "";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "velmora-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  static const GtkTargetEntry target = {(gchar*)"text/uri-list", 0, 0};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(give), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
