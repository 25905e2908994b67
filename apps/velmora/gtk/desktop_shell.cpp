/*
 * Connects the application to a GTK desktop: the web view window, menus, clipboard, file manager,
 * restart and system colour scheme. attach() builds the web context and the window, then run()
 * holds the GTK main loop until quit() ends it. Events and clipboard work are passed to the main
 * thread, where GTK must be used. The colour scheme comes from the desktop portal if it answers,
 * else from the GTK theme's name, and changes to it are forwarded to the window.
 */
#include <gio/gio.h>
#include <spawn.h>

#include <cstring>

#include "app/bridge_protocol.h"
#include "app_identity.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "apps/velmora/gtk/main_thread.h"
#include "apps/velmora/gtk/shell.h"
#include "platform/uri_list.h"

// Handed to posix_spawn in restart(), so the new process inherits this one's environment.
extern char** environ;

namespace velmora::gtk {

namespace {

// If a folder cannot be determined, its property is passed as null instead of a path. The context
// keeps its own reference to the data manager, so the local one may be dropped on return.
WebKitWebContext* make_context(const App& app, bool automation) {
  auto data = app.dirs().data_dir();
  auto cache = app.dirs().cache_dir();
  // The page's storage lives with the application's own folders, not the web view's defaults.
  g_autoptr(WebKitWebsiteDataManager) manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
      WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data ? (*data / "webview").c_str() : nullptr,
      "base-cache-directory", cache ? (*cache / "webview").c_str() : nullptr, nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (automation) webkit_web_context_set_automation_allowed(context, TRUE);
  return context;
}

}  // namespace

DesktopShell::DesktopShell(ShellOptions options) : options_(std::move(options)) {}

DesktopShell::~DesktopShell() = default;

// The order matters: the custom schemes are registered on the context before the window loads its
// start page, and the system theme is known before the window is built. Theme callbacks can
// therefore find main_ still null and must check it.
void DesktopShell::attach(App& app) {
  app_ = &app;
  updater_ = std::make_unique<platform::Updater>(platform::default_updater_settings(app.context().version));
  file_scope_ = platform::default_file_scope(app.dirs());
  context_ = make_context(app, options_.automation);
  register_schemes(context_, *this);
  if (options_.automation) {
    g_signal_connect(context_, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
                       webkit_application_info_set_name(info, VELMORA_APP_NAME);
                       webkit_application_info_set_version(info, VELMORA_APP_VERSION_MAJOR, VELMORA_APP_VERSION_MINOR,
                                                           VELMORA_APP_VERSION_PATCH);
                       webkit_automation_session_set_application_info(session, info);
                       // An automation session asks for a web view to drive; it is given the main
                       // window's existing view, so it controls the real application and not a
                       // blank page.
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) -> WebKitWebView* {
                                          return static_cast<DesktopShell*>(shell)->main_window()->view();
                                        }),
                                        self);
                     }),
                     this);
  }
  watch_system_theme();
  main_ = std::make_unique<MainWindow>(*this, app.context().main_window, context_);
  main_->load_start_page();
}

int DesktopShell::run() {
  gtk_main();
  return exit_status_;
}

void DesktopShell::quit(int status) {
  // Stored before the loop is told to stop, since run() returns it once gtk_main() ends.
  exit_status_ = status;
  gtk_main_quit();
}

Status DesktopShell::restart() {
  // The path this process started from (read at start-up): after an update has replaced the
  // executable, /proc/self/exe names the old, deleted file.
  const std::filesystem::path exe = updater_->settings().install_path;
  if (exe.empty()) return fail("cannot restart: the executable's path is unknown");
  std::vector<char*> args;
  std::vector<std::string> argv = options_.argv;
  if (argv.empty()) argv.push_back(exe.string());
  // The pointers refer to the strings in argv, so argv must not change from here until posix_spawn
  // has returned. The closing null ends the list.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself and does not report through errno, hence
  // strerror(err).
  if (const int err = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args.data(), environ); err != 0)
    return fail("cannot restart: {}", std::strerror(err));
  // Reached only once the new process exists; after a failed spawn this one keeps running.
  quit(0);
  return {};
}

// Gives null for a label other than the main window's, and for every label before attach() has
// made that window.
Window* DesktopShell::window(std::string_view label) {
  return main_ && main_->label() == label ? main_.get() : nullptr;
}

Status DesktopShell::set_app_menu(const MenuBar& menu, MenuListener listener) {
  if (!main_) return fail("no window to hold the menu");
  menu_listener_ = std::move(listener);
  return build_menu_bar(*main_, menu, menu_listener_, menu_items_);
}

bool DesktopShell::activate_menu_item(std::string_view id) {
  auto it = menu_items_.find(id);
  if (it == menu_items_.end()) return false;
  // Emits the item's "activate" signal, as a user's click would, so the same handler runs.
  gtk_menu_item_activate(GTK_MENU_ITEM(it->second));
  return true;
}

// Takes the queued answers in the order they were added, each one once; an empty queue gives
// nullopt.
std::optional<Json> DesktopShell::next_dialog_answer() {
  if (dialog_answers_.empty()) return std::nullopt;
  Json answer = std::move(dialog_answers_.front());
  dialog_answers_.pop_front();
  return answer;
}

// Accepts one path or an array of paths. Any other value, such as null, grants nothing, and array
// elements that are not strings are skipped.
void DesktopShell::grant_chosen(const OJson& paths) {
  if (paths.is_string()) file_scope_.grant(paths.get<std::string>());
  if (!paths.is_array()) return;
  for (const auto& path : paths)
    if (path.is_string()) file_scope_.grant(path.get<std::string>());
}

void DesktopShell::emit(std::string_view event, const OJson& payload) {
  // Name and script are made into owned strings before posting, because the event's view and the
  // payload may be gone when the main thread runs the task. main_ is checked there, not here, as
  // the window belongs to that thread.
  std::string name(event);
  std::string script = event_script(event, payload);
  post_to_main([this, name = std::move(name), script = std::move(script)] {
    if (main_) main_->deliver_event(name, script);
  });
}

// ---- Clipboard ---------------------------------------------------------------------------------

namespace {

// What a file copied to the clipboard offers, kept until another program asks for one of its
// forms.
struct FileReference {
  std::string uri;
  std::string path;
};

void provide_reference(GtkClipboard*, GtkSelectionData* data, guint info, gpointer raw) {
  const auto* ref = static_cast<const FileReference*>(raw);
  std::string text;
  if (info == 0) text = ref->uri + "\r\n";
  else if (info == 1) text = "copy\n" + ref->uri;
  else text = ref->path;
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(text.data()), static_cast<gint>(text.size()));
}

}  // namespace

// PNG and JPEG files go on the clipboard as pixels, other types as a reference to the file. The
// lambda may capture by reference because its Status is returned from here, so the call waits for
// it.
Status DesktopShell::copy_image_to_clipboard(const std::string& path) {
  return run_on_main([&]() -> Status {
    const ResolvedPath source = name_path(path);
    // Checked before GdkPixbuf or the clipboard reads it: a FIFO must not hold the main thread.
    if (auto file = SourceFile::open(source); !file) return fail("cannot copy image: {}", file.error());
    const std::string ext = source.extension.value_or("");
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (ext == "png" || ext == "jpg" || ext == "jpeg") {
      g_autoptr(GError) error = nullptr;
      // Decoded now, so the caller may delete its file as soon as this returns.
      g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
      if (!pixbuf) {
        // GLib's message may quote a file name that is not valid UTF-8, so it is repaired before
        // it goes into the answer.
        std::string message = text::to_valid_utf8(error ? error->message : "unknown error");
        return fail("cannot copy image: {}", text::trim_unicode(message));
      }
      gtk_clipboard_set_image(clipboard, pixbuf);
      return {};
    }
    // Only the location is stored for these types, so the file must still exist when it is pasted.
    // The path is made absolute because a file URI, and a program with another working directory,
    // cannot use a relative one.
    auto absolute = std::filesystem::absolute(path).lexically_normal().string();
    static const GtkTargetEntry kTargets[] = {{const_cast<char*>("text/uri-list"), 0, 0},
                                              {const_cast<char*>("x-special/gnome-copied-files"), 0, 1},
                                              {const_cast<char*>("UTF8_STRING"), 0, 2},
                                              {const_cast<char*>("text/plain;charset=utf-8"), 0, 2}};
    auto ref = std::make_unique<FileReference>(FileReference{platform::file_uri(absolute), absolute});
    // The clipboard owns the reference once it accepts it, and frees it when it lets go.
    if (!gtk_clipboard_set_with_data(clipboard, kTargets, G_N_ELEMENTS(kTargets), &provide_reference,
                                     +[](GtkClipboard*, gpointer raw) { free_data<FileReference>(raw); }, ref.get()))
      return fail("cannot copy image: the clipboard refused the file");
    // Ownership has passed to the clipboard, whose callback will free the reference; keeping it
    // here would free it twice. On refusal the unique_ptr frees it instead.
    ref.release();
    return {};
  });
}

Status DesktopShell::copy_text_to_clipboard(const std::string& text) {
  return run_on_main([&]() -> Status {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // The length is passed explicitly, so the text is not cut at an embedded null byte by a length
    // search.
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
    return {};
  });
}

// ---- File manager ------------------------------------------------------------------------------

bool DesktopShell::show_in_file_manager(const std::string& absolute_path) {
  // Asks the desktop's file manager over D-Bus to show the file selected. It blocks for up to 5
  // seconds on the call, and without a session bus or a reply it returns false, leaving any
  // fallback to the caller.
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return false;
  const std::string uri = platform::file_uri(absolute_path);
  // The "^as" format reads a null-terminated array of strings, hence the closing nullptr.
  const char* uris[] = {uri.c_str(), nullptr};
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  return reply != nullptr;
}

// ---- The desktop's colour scheme ---------------------------------------------------------------

namespace {

// Takes the value it is given.
std::optional<WindowTheme> theme_of_scheme(GVariant* given) {
  g_autoptr(GVariant) value = given;
  // Unwrap the nesting older portals answer with.
  while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    // The outer variant moves into a local that is released at the end of each pass, after the
    // inner one has been fetched with its own reference. A doubly wrapped 1 takes two passes to
    // reach the number.
    g_autoptr(GVariant) outer = g_steal_pointer(&value);
    value = g_variant_get_variant(outer);
  }
  std::optional<WindowTheme> theme;
  if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
    // The portal defines 1 as prefer dark and 2 as prefer light. Any other number, such as 0 for
    // no preference, leaves the theme empty, and system_theme() then goes by the GTK theme's name.
    const guint32 scheme = g_variant_get_uint32(value);
    if (scheme == 1) theme = WindowTheme::Dark;
    else if (scheme == 2) theme = WindowTheme::Light;
  }
  return theme;
}

}  // namespace

void DesktopShell::watch_system_theme() {
  // Without the portal the GTK theme's name tells the scheme; follow it when it changes.
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer raw) {
                     auto* shell = static_cast<DesktopShell*>(raw);
                     // A theme set by the portal takes precedence, so a change of GTK theme
                     // matters only while there is none.
                     if (shell->main_ && !shell->portal_theme_) shell->main_->on_system_theme_changed();
                   }),
                   this);
  portal_.reset(g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr,
                                              "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                              "org.freedesktop.portal.Settings", nullptr, nullptr));
  // With no proxy, the theme name handler connected above is the only source of changes.
  if (!portal_) return;
  g_autoptr(GVariant) answer =
      g_dbus_proxy_call_sync(portal_.get(), "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                             G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  // On an error or after the 1 second limit the answer is null and portal_theme_ stays empty, but
  // the signal below is still connected, so a later change can fill it.
  if (answer) {
    GVariant* value = nullptr;
    // "v" hands back a new reference, which theme_of_scheme takes over and releases.
    g_variant_get(answer, "(v)", &value);
    portal_theme_ = theme_of_scheme(value);
  }
  g_signal_connect(portal_.get(), "g-signal",
                   G_CALLBACK(+[](GDBusProxy*, gchar*, gchar* signal, GVariant* parameters, gpointer raw) {
                     if (std::strcmp(signal, "SettingChanged") != 0) return;
                     const gchar* ns = nullptr;
                     const gchar* key = nullptr;
                     GVariant* value = nullptr;
                     // "&s" borrows the two strings from parameters, while "v" gives a reference
                     // that must be released. The owned pointer does that for settings other than
                     // the colour scheme; for the scheme itself it is stolen and passed on.
                     g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
                     auto* shell = static_cast<DesktopShell*>(raw);
                     g_autoptr(GVariant) owned = value;
                     if (std::strcmp(ns, "org.freedesktop.appearance") == 0 && std::strcmp(key, "color-scheme") == 0) {
                       shell->portal_theme_ = theme_of_scheme(g_steal_pointer(&owned));
                       // Called even when the new value is empty, since the theme may then fall
                       // back to the one told by the GTK theme's name.
                       if (shell->main_) shell->main_->on_system_theme_changed();
                     }
                   }),
                   this);
}

std::optional<WindowTheme> DesktopShell::system_theme() const {
  if (portal_theme_) return portal_theme_;
  // Without the portal: the GTK theme the desktop set, by its name's "-dark" variant.
  g_autofree gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
  std::optional<WindowTheme> theme;
  if (name) {
    const std::string lower = text::ascii_lower(name);
    // Compared in lower case, so both "Adwaita-dark" and "Adwaita:dark" count as dark. Any other
    // name means light; the result is empty only when GTK has no theme name.
    theme = lower.ends_with("-dark") || lower.ends_with(":dark") ? WindowTheme::Dark : WindowTheme::Light;
  }
  return theme;
}

}  // namespace velmora::gtk
