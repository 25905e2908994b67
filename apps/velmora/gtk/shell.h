#pragma once
// The desktop shell on GTK 3 and WebKitGTK: one window labelled "main" holding the web view
// that shows the interface from the asset table, the page bridge, the menu, dialogs, file drops,
// the clipboard and the file manager. Everything here runs on the GTK main thread unless a
// method says otherwise.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dispatcher.h"
#include "app/menu.h"
#include "apps/velmora/gtk/owned.h"
#include "core/events.h"
#include "platform/assets.h"
#include "platform/local_files.h"
#include "platform/updater.h"

namespace velmora::gtk {

struct ShellOptions {
  bool automation = false;  // accept a WebDriver session (--automation)
  bool test_hooks = false;  // VELMORA_TEST_HOOKS=1: scripted dialogs, injected drops, menu activation
  std::vector<std::string> argv;
  platform::AssetTable assets{{}};
};

class DesktopShell;

// Drags of files onto the web view: GTK gives the URI list, the page gets paths.
class DropTarget {
 public:
  explicit DropTarget(DesktopShell& shell) : shell_(shell) {}
  void connect(GtkWidget* view);
  // The one path of every drop, real or injected: a phase with the text/uri-list data.
  enum class Phase { Enter, Drop };
  void deliver(Phase phase, std::string_view uri_list, int x, int y);
  void over(int x, int y);
  void leave();

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer);
  static void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer);
  bool carries_files(GtkWidget* view, GdkDragContext* context) const;

  DesktopShell& shell_;
  bool inside_ = false;
  bool dropping_ = false;
  int x_ = 0, y_ = 0;
  guint pending_leave_ = 0;
};

class MainWindow final : public Window {
 public:
  MainWindow(DesktopShell& shell, const WindowConfig& config, WebKitWebContext* context);
  ~MainWindow() override;

  std::string label() const override { return label_; }
  void show() override;
  bool is_maximized() const override;
  void maximize() override;
  void set_theme(WindowTheme theme) override;
  std::optional<WindowTheme> effective_theme() const override;
  bool set_background_color(Rgba colour) override;
  void set_webview_background_color(Rgba colour) override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  GtkBox* layout() const { return layout_; }
  DropTarget& drops() { return drops_; }

  // Whether the page now shown is the application's own (only it may call commands).
  bool shows_app_content() const;
  // Evaluates the event script when the page listens to the event.
  void deliver_event(const std::string& event, const std::string& script);
  void subscribe(const std::string& event, bool on);

  void load_start_page();
  // Re-applies "system" when the desktop's colour scheme changes.
  void on_system_theme_changed();

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static gboolean on_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer);
  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer);
  void handle_page_call(const std::string& text, WebKitScriptMessageReply* reply, JSCContext* context);
  void notify_resized();

  DesktopShell& shell_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  GtkBox* layout_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GObjectPtr<GtkCssProvider> background_;
  WindowTheme theme_ = WindowTheme::System;
  std::map<std::string, int, std::less<>> subscriptions_;
  int last_width_ = 0, last_height_ = 0;
  bool last_maximized_ = false;
  DropTarget drops_;
};

class DesktopShell final : public WindowHost, public EventSink {
 public:
  explicit DesktopShell(ShellOptions options);
  ~DesktopShell() override;

  // Creates the window (hidden) and starts loading the page; App must outlive the shell's loop.
  void attach(App& app);
  // Runs the main loop until the window closes or the page asks to exit; the exit status.
  int run();
  void quit(int status);
  Status restart();

  App& app() { return *app_; }
  const ShellOptions& options() const { return options_; }
  MainWindow* main_window() { return main_.get(); }
  platform::Updater& updater() { return *updater_; }
  const platform::FileScope& file_scope() const { return file_scope_; }
  // What the user picked in an open dialog or dropped on the window (a path or a list of
  // them) becomes readable by the page, wherever it lies.
  void grant_chosen(const OJson& paths);

  // WindowHost
  Window* window(std::string_view label) override;
  Status set_app_menu(const MenuBar& menu, MenuListener listener) override;
  Status copy_image_to_clipboard(const std::string& path) override;
  Status copy_text_to_clipboard(const std::string& text) override;
  bool show_in_file_manager(const std::string& absolute_path) override;

  // EventSink: from any thread; delivered on the main loop.
  void emit(std::string_view event, const OJson& payload) override;

  // Test hooks: answers the next dialog takes, and the menu's custom items by id.
  void queue_dialog_answer(Json answer) { dialog_answers_.push_back(std::move(answer)); }
  std::optional<Json> next_dialog_answer();
  bool activate_menu_item(std::string_view id);

  // The desktop's colour scheme as the settings portal or GTK tells it; none when unknown.
  std::optional<WindowTheme> system_theme() const;

 private:
  void watch_system_theme();

  ShellOptions options_;
  App* app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<platform::Updater> updater_;
  platform::FileScope file_scope_;
  MenuListener menu_listener_;
  std::map<std::string, GtkWidget*, std::less<>> menu_items_;
  std::deque<Json> dialog_answers_;
  GObjectPtr<GDBusProxy> portal_;
  std::optional<WindowTheme> portal_theme_;
  int exit_status_ = 0;
};

// Registers the application's scheme (the asset table) and the local-file scheme on the context.
void register_schemes(WebKitWebContext* context, DesktopShell& shell);

// Adds the page bridge (the user script and the message handler) to the content manager.
void install_bridge(WebKitUserContentManager* manager);

// The shell commands the capability governs; the reply may come later, from the main loop.
void run_shell_command(DesktopShell& shell, MainWindow& window, const std::string& command, const Json& args,
                       Reply reply);

// The file dialogs (GtkFileChooserNative) and the message dialog; null answers when cancelled.
void open_dialog(DesktopShell& shell, MainWindow& window, const std::string& command, const Json& args, Reply reply);

// Builds the GTK menu bar into the window, with accelerators; custom items call the listener.
Status build_menu_bar(MainWindow& window, const MenuBar& menu, const MenuListener& listener,
                      std::map<std::string, GtkWidget*, std::less<>>& custom_items);

}  // namespace velmora::gtk
