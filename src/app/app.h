#pragma once
// The application handle: shared state by type, directories, events, the runtime and (in the
// desktop application) the windows. One per process; commands and threads reach everything
// through it.

#include <span>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "app/window.h"
#include "core/app_dirs.h"
#include "core/events.h"
#include "core/runtime.h"
#include "core/state.h"

namespace velmora {

struct CommandSpec;

class App {
 public:
  App(AppContext context, EventSink& events, Runtime& runtime)
      : context_(std::move(context)), dirs_(context_.identifier), events_(&events), runtime_(&runtime) {}

  StateRegistry& state() { return state_; }
  template <class T>
  T& manager() const {
    return state_.get<T>();
  }

  const AppContext& context() const { return context_; }
  const AppDirs& dirs() const { return dirs_; }
  Runtime& runtime() const { return *runtime_; }

  // Sends a named event to every window (or prints it, headless). Failures are the sink's.
  void emit(std::string_view event, const OJson& payload) const { events_->emit(event, payload); }
  EventSink& events() const { return *events_; }

  WindowHost* windows() const { return windows_; }
  void set_window_host(WindowHost* host) { windows_ = host; }

  // Commands outside the table that a test harness adds (never set by the applications).
  std::span<const CommandSpec> extra_commands() const { return extra_commands_; }
  void set_extra_commands(std::span<const CommandSpec> commands) { extra_commands_ = commands; }

 private:
  AppContext context_;
  AppDirs dirs_;
  StateRegistry state_;
  EventSink* events_;
  Runtime* runtime_;
  WindowHost* windows_ = nullptr;
  std::span<const CommandSpec> extra_commands_;
};

}  // namespace velmora
