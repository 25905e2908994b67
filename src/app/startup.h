#pragma once
// Start-up shared by the desktop application and the headless runner: the fifteen managers in
// their fixed order, the configuration built on its own 8 MiB thread, and the setup hook.

#include <functional>
#include <memory>
#include <string_view>

#include "app/app.h"
#include "app/app_context.h"

namespace velmora {

inline constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;
inline constexpr int kConfigPanicExitStatus = 101;

struct StartupOptions {
  // Builds the configuration; a throw here ends the process with status 101.
  std::function<AppContext()> build_context = build_app_context;
};

// Registers the fifteen managers in their order; a type registered twice stops start-up.
void register_managers(StateRegistry& state);

// Runs the builder on a dedicated thread with an 8 MiB stack and waits for it.
AppContext build_context_on_config_thread(const std::function<AppContext()>& build);

std::unique_ptr<App> start_application(EventSink& events, Runtime& runtime,
                                       const StartupOptions& options = {});

// The setup hook, once on the main thread when the event loop is ready: the menu (its failure
// ends start-up with "Failed to setup app: {}"), then for the window "main" the saved theme,
// maximising and showing, then the maintenance threads. Headless (no window host) only the
// maintenance threads start.
void setup_app(App& app);

// Maximises the window unless it already is: a second request could restore its former size.
void maximize_main_window(Window& window);

// A start-up failure: one line on standard error, then exit with status 101.
[[noreturn]] void fatal(std::string_view message);

}  // namespace velmora
