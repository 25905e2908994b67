// velmora: the desktop application. GTK 3 with a WebKitGTK web view showing the interface from
// the compiled-in asset table, driving the same start-up, managers and dispatcher as
// velmora-invoke.
//
//   velmora [--automation]
//     --automation           accept a WebDriver session (WebKitWebDriver starts us with it)
//   VELMORA_TEST_HOOKS=1     scripted dialog answers, injected file drops and menu activation
//                            through the test.* shell commands (tests/ui uses them)

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "apps/velmora/ui_assets.h"
#include "apps/velmora/gtk/main_thread.h"
#include "apps/velmora/gtk/shell.h"

namespace {

bool env_on(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

// For the start-up benchmark (with the test hooks): exit once the page has drawn its first frame.
void exit_after_first_frame(velmora::gtk::DesktopShell& shell) {
  g_signal_connect(shell.main_window()->view(), "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer raw) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     static const char kTwoFrames[] =
                         "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return 0;";
                     webkit_web_view_call_async_javascript_function(
                         view, kTwoFrames, -1, nullptr, nullptr, nullptr, nullptr,
                         +[](GObject*, GAsyncResult*, gpointer shell) {
                           static_cast<velmora::gtk::DesktopShell*>(shell)->quit(0);
                         },
                         raw);
                   }),
                   &shell);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  gtk::ShellOptions options;
  options.argv.assign(argv, argv + argc);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
  options.test_hooks = env_on("VELMORA_TEST_HOOKS");
  options.assets = platform::AssetTable(embedded::ui_assets());

  if (!gtk_init_check(&argc, &argv)) {
    std::fputs(
        "velmora: no display is available (DISPLAY or WAYLAND_DISPLAY).\n"
        "Run commands headless instead, for example:  velmora-invoke app_info\n",
        stderr);
    return 1;
  }
  // Numbers are read and written the same way whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  gtk::mark_main_thread();

  static gtk::DesktopShell shell(std::move(options));
  static Runtime runtime;
  static std::unique_ptr<App> app = start_application(shell, runtime);
  app->set_window_host(&shell);
  shell.attach(*app);
  if (shell.options().test_hooks && env_on("VELMORA_EXIT_AFTER_FIRST_FRAME")) exit_after_first_frame(shell);

  // The setup hook runs once the loop is ready, on the main thread.
  g_idle_add(
      +[](gpointer) -> gboolean {
        setup_app(*app);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  const int status = shell.run();
  std::fflush(stdout);
  std::fflush(stderr);
  // Detached maintenance threads and WebKit's helpers end with the process.
  std::_Exit(status);
}
