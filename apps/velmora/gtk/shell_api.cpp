// The shell's own commands that the page reaches through window.__VELMORA__.shell(...). Which of
// them a page may call is the capability's (config/capability.json), checked before this runs.
// The test.* commands exist only under VELMORA_TEST_HOOKS=1.

#include <cmath>

#include "app/shell_paths.h"
#include "app/theme.h"
#include "core/json_read.h"
#include "apps/velmora/gtk/main_thread.h"
#include "apps/velmora/gtk/shell.h"
#include "platform/uri_list.h"

#ifndef VELMORA_WEBVIEW_VERSION
// Carries out one shell command by name and answers through the Reply it is given.
// run_shell_command offers the name to the path commands first, then picks a handler by prefix,
// then compares the remaining names one by one. Window and test commands return a result that is
// sent at once, dialogs take the Reply with them, and updater work answers from a runtime task. A
// name that nothing matches is answered with a failure, so the page is not left waiting.
#define VELMORA_WEBVIEW_VERSION "unknown"
#endif

namespace velmora::gtk {

namespace {

// Queries return their value from their own branch. Actions run on to the null at the end, which
// the page receives as success, and an argument that cannot be read leaves early through TRY with
// its error.
Result<OJson> window_command(MainWindow& window, const std::string& command, const Json& args) {
  GtkWindow* w = window.gtk_window();
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
  // A window that is not yet realized has no GdkWindow. Its state then counts as 0, so
  // window.is_minimized answers false.
  const GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  if (command == "window.close") gtk_window_close(w);
  else if (command == "window.minimize") gtk_window_iconify(w);
  else if (command == "window.toggle_maximize") {
    if (window.is_maximized()) gtk_window_unmaximize(w);
    else gtk_window_maximize(w);
  } else if (command == "window.start_dragging") {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    gint x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    // The drag starts from the pointer's current root coordinates, since the page's call carries
    // no GTK event to take them from. Button 1 is the left button, whose release ends the move.
    gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
  } else if (command == "window.is_maximized") return OJson(window.is_maximized());
  else if (command == "window.is_minimized") return OJson((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  else if (command == "window.is_focused") return OJson(static_cast<bool>(gtk_window_is_active(w)));
  else if (command == "window.is_visible") return OJson(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))));
  else if (command == "window.inner_size") {
    // The web view is measured, not the window, so the menu bar is left out. The numbers are
    // logical pixels: a width of 800 at scale factor 2 covers 1600 device pixels.
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(window.view()), &a);
    OJson size;
    size["width"] = a.width;
    size["height"] = a.height;
    return size;
  } else if (command == "window.scale_factor") return OJson(gtk_widget_get_scale_factor(GTK_WIDGET(w)));
  else if (command == "window.theme") return OJson(window.effective_theme() == WindowTheme::Dark ? "dark" : "light");
  else if (command == "window.title") return OJson(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
  // Shell commands the capability does not grant; they exist so that the refusal is tested.
  else if (command == "window.set_title") gtk_window_set_title(w, TRY(json::read<std::string>(args.value("title", Json()))).c_str());
  else if (command == "window.set_size") {
    const auto width = TRY(json::read<std::uint32_t>(args.value("width", Json())));
    const auto height = TRY(json::read<std::uint32_t>(args.value("height", Json())));
    gtk_window_resize(w, static_cast<gint>(width), static_cast<gint>(height));
  } else return fail("unknown shell command {}", command);
  return nullptr;
}

// The task holds app and updater by reference, so both must outlive it. The command and the
// timeout are copied because args belongs to the caller and may be gone when the task runs.
// Without timeoutMs the limit is 60,000 ms, one minute; a bad value is refused before any task
// starts.
void updater_command(DesktopShell& shell, const std::string& command, const Json& args, Reply reply) {
  App& app = shell.app();
  platform::Updater& updater = shell.updater();
  auto timeout_ms = args.contains("timeoutMs") ? json::read<std::uint64_t>(args["timeoutMs"]) : Result<std::uint64_t>(60'000);
  if (!timeout_ms) return reply(fail("invalid timeoutMs: {}", timeout_ms.error()));
  // Network and disk work leave the main thread; the reply finds its way back by itself.
  app.runtime().spawn([&app, &updater, command, timeout = *timeout_ms, reply = std::move(reply)](std::uint64_t) {
    if (command == "updater.check") return reply(updater.check(std::chrono::milliseconds(timeout)));
    // The three callbacks share one event name, and the page tells them apart by the "event"
    // field. contentLength is null when the download's size is not known.
    platform::DownloadProgress progress{
        [&app](std::optional<std::uint64_t> length) {
          OJson e;
          e["event"] = "started";
          e["contentLength"] = length ? OJson(*length) : OJson(nullptr);
          app.emit("velmora://update-download", e);
        },
        [&app](std::size_t chunk) {
          OJson e;
          e["event"] = "progress";
          e["chunkLength"] = chunk;
          app.emit("velmora://update-download", e);
        },
        [&app] {
          OJson e;
          e["event"] = "finished";
          app.emit("velmora://update-download", e);
        }};
    // A fresh Status counts as success, which lets updater.install pass the check below without a
    // download. For updater.download_and_install a failed download leaves its error here, so
    // install is skipped and that error is the answer.
    Status done;
    if (command == "updater.download" || command == "updater.download_and_install") done = updater.download(progress);
    if (done && (command == "updater.install" || command == "updater.download_and_install")) done = updater.install();
    reply(done ? Result<OJson>(nullptr) : Result<OJson>(fail(done.error())));
  });
}

Result<OJson> test_command(DesktopShell& shell, MainWindow& window, const std::string& command, const Json& args) {
  if (command == "test.queue_dialog") {
    shell.queue_dialog_answer(args.value("answer", Json()));
    return nullptr;
  }
  if (command == "test.activate_menu") {
    const auto id = TRY(json::read<std::string>(args.value("id", Json())));
    if (!shell.activate_menu_item(id)) return fail("no menu item {}", id);
    return nullptr;
  }
  if (command == "test.drop") {
    // The uri-list a file manager would send, through the same path as a real drop.
    const auto paths = TRY(json::read<std::vector<std::string>>(args.value("paths", Json())));
    const int x = args.value("x", 10), y = args.value("y", 10);
    const std::string phase = args.value("phase", "drop");
    std::string list;
    for (const auto& p : paths) list += platform::file_uri(p) + "\r\n";
    auto& drops = window.drops();
    // A drop is delivered as Enter and then Drop, as a real drag enters before it is released.
    // With no phase, x or y given, that means both at (10, 10).
    if (phase == "enter" || phase == "drop") drops.deliver(DropTarget::Phase::Enter, list, x, y);
    if (phase == "over") drops.over(x, y);
    if (phase == "drop") drops.deliver(DropTarget::Phase::Drop, list, x, y);
    if (phase == "leave") drops.leave();
    return nullptr;
  }
  if (command == "test.clipboard") {
    // What another application would find on the clipboard now.
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    OJson answer;
    // The gtk_clipboard_wait_for_* calls run the main loop until the clipboard's owner answers, so
    // other callbacks can run before this command returns.
    g_autoptr(GdkPixbuf) image = gtk_clipboard_wait_for_image(clipboard);
    answer["image"] = image ? OJson({{"width", gdk_pixbuf_get_width(image)}, {"height", gdk_pixbuf_get_height(image)}})
                            : OJson(nullptr);
    g_autoptr(GtkSelectionData) uris =
        gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("text/uri-list"));
    g_autofree gchar* text = gtk_clipboard_wait_for_text(clipboard);
    answer["text"] = text ? OJson(std::string(text)) : OJson(nullptr);
    answer["uriList"] = nullptr;
    if (uris) {
      const gint length = gtk_selection_data_get_length(uris);
      // GTK gives a negative length when the contents could not be fetched, and uriList then stays
      // null. An empty list has length 0 and gives an empty string instead.
      if (length >= 0)
        answer["uriList"] = std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(uris)), length);
    }
    return answer;
  }
  return fail("unknown shell command {}", command);
}

Result<std::string> event_name(const Json& args) { return json::read<std::string>(args.value("event", Json())); }

}  // namespace

// Call it on the main thread, because the window, dialog and clipboard branches use GTK directly.
// Each branch that moves the Reply away also returns, so it is not used again after the move.
void run_shell_command(DesktopShell& shell, MainWindow& window, const std::string& command, const Json& args,
                       Reply reply) {
  App& app = shell.app();
  // run_path_command tells by its return value whether the command was one of its own. Only then
  // does answer hold a result to send, be it a value or an error.
  if (Result<OJson> answer; run_path_command(app, command, args, answer)) return reply(std::move(answer));
  if (command.starts_with("dialog.")) return open_dialog(shell, window, command, args, std::move(reply));
  if (command.starts_with("updater.")) return updater_command(shell, command, args, std::move(reply));
  if (command.starts_with("window.")) return reply(window_command(window, command, args));
  if (command.starts_with("test.")) return reply(test_command(shell, window, command, args));
  if (command == "app.name") return reply(OJson(app.context().product_name));
  if (command == "app.version") return reply(OJson(app.context().version));
  if (command == "app.identifier") return reply(OJson(app.context().identifier));
  if (command == "app.shell_version") return reply(OJson(VELMORA_WEBVIEW_VERSION));
  if (command == "event.listen" || command == "event.unlisten") {
    auto name = event_name(args);
    if (!name) return reply(fail("invalid event name: {}", name.error()));
    // Listen passes true and unlisten passes false, so both share the same check of the name.
    window.subscribe(*name, command == "event.listen");
    return reply(nullptr);
  }
  if (command == "event.emit") {
    auto name = event_name(args);
    if (!name) return reply(fail("invalid event name: {}", name.error()));
    app.emit(*name, OJson(args.value("payload", Json())));
    return reply(nullptr);
  }
  if (command == "process.exit") {
    const int code = args.value("code", 0);
    // The reply goes first and the quit is posted to a later turn of the main loop. Quitting here
    // would stop the loop while the page's call is still being handled.
    reply(nullptr);
    post_to_main([&shell, code] { shell.quit(code); });
    return;
  }
  if (command == "process.restart") {
    reply(nullptr);
    post_to_main([&shell] { (void)shell.restart(); });
    return;
  }
  reply(fail("unknown shell command {}", command));
}

}  // namespace velmora::gtk
