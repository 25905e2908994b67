#pragma once
// The GTK main loop is the only thread that touches GTK or WebKit. Work from other threads is
// queued onto it.

#include <functional>
#include <future>
#include <type_traits>

namespace velmora::gtk {

// Called once, on the main thread, before the loop runs.
void mark_main_thread();
bool on_main_thread();

// Queues fn to run on the main loop; callable from any thread.
void post_to_main(std::function<void()> fn);

// Runs fn on the main loop and waits for its result (directly when already there).
template <class Fn>
auto run_on_main(Fn fn) -> std::invoke_result_t<Fn> {
  using T = std::invoke_result_t<Fn>;
  if (on_main_thread()) return fn();
  std::promise<T> done;
  auto result = done.get_future();
  post_to_main([&] {
    if constexpr (std::is_void_v<T>) {
      fn();
      done.set_value();
    } else {
      done.set_value(fn());
    }
  });
  return result.get();
}

}  // namespace velmora::gtk
