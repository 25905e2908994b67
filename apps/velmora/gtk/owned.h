#pragma once
// Ownership of GLib things in members and callback data. Locals use g_autoptr/g_autofree; a
// member holding a GObject uses GObjectPtr; data handed to a GLib callback is made as a
// unique_ptr, released into the call only once GLib has taken it, and freed by free_data<T>,
// the destroy notifier GLib calls.

#include <glib-object.h>

#include <memory>

namespace velmora::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// The destroy notifier of callback data made as std::unique_ptr<T>.
template <class T>
void free_data(gpointer data) {
  std::unique_ptr<T>(static_cast<T*>(data));
}

// The same for closures (g_signal_connect_data).
template <class T>
void free_closure_data(gpointer data, GClosure*) {
  std::unique_ptr<T>(static_cast<T*>(data));
}

}  // namespace velmora::gtk
