/*
 * Remembers which thread runs the GTK loop and hands it work from other threads as one-shot
 * sources.
 */
#include "apps/velmora/gtk/main_thread.h"

#include <glib.h>

#include <memory>
#include <thread>

#include "apps/velmora/gtk/owned.h"

namespace velmora::gtk {

namespace {
std::thread::id g_main_thread;
}

void mark_main_thread() { g_main_thread = std::this_thread::get_id(); }
bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> fn) {
  using Job = std::function<void()>;
  auto job = std::make_unique<Job>(std::move(fn));
  // Default priority, not the lower idle one, so queued work does not wait behind redraws.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Job*>(data))();
        return G_SOURCE_REMOVE;
      },
      job.release(), &free_data<Job>);
}

}  // namespace velmora::gtk
