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

// The setup hook's steps that do not need a window: the maintenance threads. The desktop shell
// runs its menu, theme and main-window steps first.
void setup_app(App& app);

// A start-up failure: one line on standard error, then exit with status 101.
[[noreturn]] void fatal(std::string_view message);

}  // namespace velmora
