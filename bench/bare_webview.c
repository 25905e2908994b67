/* The floor for the start-up benchmark: a bare GTK window with a WebKitGTK view that loads a
 * one-line page and exits after its first two frames, as velmora does under
 * VELMORA_EXIT_AFTER_FIRST_FRAME=1. */
#include <unistd.h>
#include <webkit2/webkit2.h>

static void drawn(GObject* source, GAsyncResult* result, gpointer data) {
  (void)source, (void)result, (void)data;
  _exit(0);
}

static void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return 0;", -1, NULL,
      NULL, NULL, NULL, drawn, NULL);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<html><body><h1>Velmora</h1></body></html>", NULL);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
