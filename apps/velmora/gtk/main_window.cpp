/*
 * Builds the application's window around a single web view and ties the view's life to the
 * program's: closing the page destroys the window, and destroying the window quits the shell.
 * Construction only assembles and connects; loading the page and showing the window are separate
 * later calls. Navigation is confined to the application's own addresses, and events reach the
 * page only while it shows such an address and has subscribed. Both window signals for size and
 * state end in one method that reports real changes.
 */
#include <cstdio>
#include <fmt/format.h>

#include "app/theme.h"
#include "apps/velmora/gtk/shell.h"
#include "shell_settings.h"

namespace velmora::gtk {

namespace {

constexpr const char* kAppOrigin = "velmora://localhost";
constexpr const char* kStartPage = "velmora://localhost/index.html";
constexpr const char* kDevServer = "http://127.0.0.1:1420/";

bool is_app_url(std::string_view uri) {
  if (uri.starts_with(kAppOrigin) && (uri.size() == std::strlen(kAppOrigin) || uri[std::strlen(kAppOrigin)] == '/'))
    return true;
  return VELMORA_DEV_SERVER_ENABLED && uri.starts_with(kDevServer);
}

// The window's icon: the application mark on its dark rounded square, 32 x 32 RGBA.
GObjectPtr<GdkPixbuf> window_icon() {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32), &cairo_surface_destroy);
  // Declared after the surface so that it is destroyed before it.
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> owned_cr(cairo_create(surface.get()), &cairo_destroy);
  cairo_t* cr = owned_cr.get();
  const double r = 7;
  cairo_new_sub_path(cr);
  // Four quarter circles, clockwise from the top right; cairo draws the straight edges between
  // them itself. The first has its centre at (25, 7) and runs from (25, 0) on the top edge to (32,
  // 7) on the right one.
  cairo_arc(cr, 32 - r, r, r, -G_PI / 2, 0);
  cairo_arc(cr, 32 - r, 32 - r, r, 0, G_PI / 2);
  cairo_arc(cr, r, 32 - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, r, r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0x11 / 255.0, 0x11 / 255.0, 0x11 / 255.0);
  cairo_fill(cr);
  // Seven corners mirrored about x = 16: 8.5 pairs with 23.5, 12.5 with 19.5 and 14.5 with 17.5,
  // while the notch at (16, 18.9) lies on the axis.
  cairo_move_to(cr, 8.5, 9.5);
  cairo_line_to(cr, 12.5, 9.5);
  cairo_line_to(cr, 16, 18.9);
  cairo_line_to(cr, 19.5, 9.5);
  cairo_line_to(cr, 23.5, 9.5);
  cairo_line_to(cr, 17.5, 22.5);
  cairo_line_to(cr, 14.5, 22.5);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  // The pixbuf is a copy of the pixels, so the surface can go when the function returns.
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, 32, 32));
}

}  // namespace

MainWindow::MainWindow(DesktopShell& shell, const WindowConfig& config, WebKitWebContext* context)
    : shell_(shell), label_(config.label), drops_(shell) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, static_cast<gint>(config.width), static_cast<gint>(config.height));
  if (config.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  // GDK_HINT_MIN_SIZE makes GTK read only the two minimum fields; the zeros in the rest have no
  // effect.
  GdkGeometry hints{};
  hints.min_width = static_cast<gint>(config.min_width);
  hints.min_height = static_cast<gint>(config.min_height);
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  // The CSS selector in set_background_color matches this name, so the two must change together.
  gtk_widget_set_name(GTK_WIDGET(window_), "velmora-main");
  if (auto icon = window_icon()) gtk_window_set_icon(window_, icon.get());

  layout_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(layout_));

  // The manager is given its bridge and message handler before the view exists, so the first page
  // already finds them. The view keeps its own reference; this one ends with the constructor.
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  install_bridge(content);
  g_signal_connect(content, "script-message-with-reply-received::velmora", G_CALLBACK(&MainWindow::on_message), this);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                       "is-controlled-by-automation", shell.options().automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  // The inspector only in development builds.
  webkit_settings_set_enable_developer_extras(settings, VELMORA_DEV_SERVER_ENABLED);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Packed from the end, so the menu bar, which build_menu_bar later packs from the start, sits
  // above the view although it is added after it.
  gtk_box_pack_end(layout_, GTK_WIDGET(view_), TRUE, TRUE, 0);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
  // A page (or a WebDriver session ending) that closes the view closes the window.
  g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  // The handler gets the shell and not this window, since quitting needs nothing else.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer shell) {
                     static_cast<DesktopShell*>(shell)->quit(0);
                   }),
                   &shell_);
  // A page that went blank because its web process ended says so where it can be read.
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
                     std::fprintf(stderr, "velmora: the page's web process ended (%s)\n",
                                  reason == WEBKIT_WEB_PROCESS_CRASHED              ? "crashed"
                                  : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
                                                                                       : "terminated");
                   }),
                   nullptr);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&MainWindow::on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&MainWindow::on_state), this);
  drops_.connect(GTK_WIDGET(view_));
  gtk_widget_show_all(GTK_WIDGET(layout_));  // the window itself stays hidden until the setup hook
}

MainWindow::~MainWindow() = default;

void MainWindow::load_start_page() {
  webkit_web_view_load_uri(view_, VELMORA_DEV_SERVER_ENABLED ? kDevServer : kStartPage);
}

void MainWindow::show() { gtk_widget_show(GTK_WIDGET(window_)); }
bool MainWindow::is_maximized() const { return gtk_window_is_maximized(window_); }
void MainWindow::maximize() { gtk_window_maximize(window_); }

void MainWindow::set_theme(WindowTheme theme) {
  theme_ = theme;
  // theme_ keeps the choice itself, so System goes on following the desktop; only the resolved
  // value goes to GTK. When the desktop's theme is unknown the optional is empty, which does not
  // equal Dark, and the light variant is used.
  std::optional<WindowTheme> shown = theme == WindowTheme::System ? shell_.system_theme() : std::optional(theme);
  // The page's colour-scheme media query follows the same setting.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", shown == WindowTheme::Dark, nullptr);
}

// Empty only when the choice is System and the shell cannot tell the desktop's theme.
std::optional<WindowTheme> MainWindow::effective_theme() const {
  if (theme_ != WindowTheme::System) return theme_;
  return shell_.system_theme();
}

bool MainWindow::set_background_color(Rgba c) {
  // One provider is created on first use and then reloaded. Loading replaces its earlier rules, so
  // repeated calls do not pile up providers on the window.
  if (!background_) {
    background_.reset(gtk_css_provider_new());
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(background_.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // Doubled braces are literal ones in fmt. CSS takes alpha from 0 to 1, so 128 becomes 128 / 255
  // and is written as 0.502.
  const std::string css =
      fmt::format("#velmora-main {{ background-color: rgba({},{},{},{:.3f}); }}", c.r, c.g, c.b, c.a / 255.0);
  return gtk_css_provider_load_from_data(background_.get(), css.c_str(), -1, nullptr);
}

void MainWindow::set_webview_background_color(Rgba c) {
  const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  webkit_web_view_set_background_color(view_, &rgba);
}

void MainWindow::on_system_theme_changed() {
  // An explicit light or dark choice is left alone when the desktop changes.
  if (theme_ == WindowTheme::System) apply_window_theme(*this, "system");
}

bool MainWindow::shows_app_content() const {
  // Null until something has been loaded, which counts as not being application content.
  const char* uri = webkit_web_view_get_uri(view_);
  return uri && is_app_url(uri);
}

void MainWindow::subscribe(const std::string& event, bool on) {
  // Subscriptions are counted per event: after two on and one off the count is 1 and delivery goes
  // on. deliver_event tests only whether the entry exists, so one that reaches 0 has to be erased.
  // That includes the entry this lookup creates for an off without an earlier on, whose count is
  // held at 0.
  auto& count = subscriptions_[event];
  count = on ? count + 1 : std::max(0, count - 1);
  if (count == 0) subscriptions_.erase(event);
}

void MainWindow::deliver_event(const std::string& event, const std::string& script) {
  if (!subscriptions_.contains(event) || !shows_app_content()) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer) {
  // FALSE leaves the decision to WebKit's default. This must come before the cast below, since a
  // response decision is not a navigation decision.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // No second window: the interface opens outside addresses through open_external_url.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The main frame and every subframe stay on the application's own scheme.
  if (uri && (is_app_url(uri) || std::string_view(uri) == "about:blank")) return FALSE;
  // A request without an address ends here too.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void MainWindow::notify_resized() {
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  const bool maximized = is_maximized();
  // configure-event also fires when the window only moves, and a maximise can arrive through both
  // signals. Comparing with the last reported values keeps the page from getting the same state
  // twice.
  if (width == last_width_ && height == last_height_ && maximized == last_maximized_) return;
  last_width_ = width;
  last_height_ = height;
  last_maximized_ = maximized;
  OJson payload;
  payload["width"] = width;
  payload["height"] = height;
  payload["maximized"] = maximized;
  shell_.app().emit("velmora://window-resized", payload);
}

gboolean MainWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->notify_resized();
  // FALSE lets GTK's own handling of the event continue.
  return FALSE;
}

gboolean MainWindow::on_state(GtkWidget*, GdkEventWindowState*, gpointer self) {
  static_cast<MainWindow*>(self)->notify_resized();
  return FALSE;
}

}  // namespace velmora::gtk
