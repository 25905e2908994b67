// File drops onto the web view. WebKitGTK would hand the page the files without their paths, so
// drags that carry a text/uri-list are taken here, before WebKit sees them, and the page gets
// "velmora://drag-enter" {paths, position}, "velmora://drag-over" {position},
// "velmora://drag-drop" {paths, position} and "velmora://drag-leave" null. Other drags (text or
// elements within the page) stay WebKit's.

#include "apps/velmora/gtk/shell.h"
#include "platform/uri_list.h"

namespace velmora::gtk {

namespace {

OJson position(int x, int y) {
  OJson p;
  p["x"] = x;
  p["y"] = y;
  return p;
}

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

}  // namespace

void DropTarget::connect(GtkWidget* view) {
  // Connected without G_CONNECT_AFTER: these run before the web view's own handlers.
  g_signal_connect(view, "drag-motion", G_CALLBACK(&DropTarget::on_motion), this);
  g_signal_connect(view, "drag-drop", G_CALLBACK(&DropTarget::on_drop), this);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(&DropTarget::on_data), this);
  g_signal_connect(view, "drag-leave", G_CALLBACK(&DropTarget::on_leave), this);
}

bool DropTarget::carries_files(GtkWidget*, GdkDragContext* context) const {
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
  return false;
}

void DropTarget::deliver(Phase phase, std::string_view uri_list, int x, int y) {
  if (pending_leave_) {
    g_source_remove(pending_leave_);
    pending_leave_ = 0;
  }
  x_ = x;
  y_ = y;
  OJson payload;
  OJson paths = OJson::array();
  for (auto& p : platform::paths_from_uri_list(uri_list)) paths.push_back(std::move(p));
  payload["paths"] = std::move(paths);
  payload["position"] = position(x, y);
  if (phase == Phase::Enter) {
    inside_ = true;
    shell_.app().emit("velmora://drag-enter", payload);
  } else {
    inside_ = false;
    dropping_ = false;
    shell_.grant_chosen(payload["paths"]);
    shell_.app().emit("velmora://drag-drop", payload);
  }
}

void DropTarget::over(int x, int y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  OJson payload;
  payload["position"] = position(x, y);
  shell_.app().emit("velmora://drag-over", payload);
}

void DropTarget::leave() {
  inside_ = false;
  dropping_ = false;
  shell_.app().emit("velmora://drag-leave", nullptr);
}

gboolean DropTarget::on_motion(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time, gpointer raw) {
  auto* self = static_cast<DropTarget*>(raw);
  if (!self->carries_files(view, context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  if (self->pending_leave_) {
    g_source_remove(self->pending_leave_);
    self->pending_leave_ = 0;
  }
  if (!self->inside_ && !self->dropping_) {
    self->inside_ = true;  // the paths follow with the data
    self->x_ = x;
    self->y_ = y;
    gtk_drag_get_data(view, context, uri_list_atom(), time);
  } else {
    self->over(x, y);
  }
  return TRUE;
}

gboolean DropTarget::on_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time, gpointer raw) {
  auto* self = static_cast<DropTarget*>(raw);
  if (!self->carries_files(view, context)) return FALSE;
  self->dropping_ = true;
  self->x_ = x;
  self->y_ = y;
  gtk_drag_get_data(view, context, uri_list_atom(), time);
  return TRUE;
}

void DropTarget::on_data(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint /*info*/,
                         guint time, gpointer raw) {
  auto* self = static_cast<DropTarget*>(raw);
  if (gtk_selection_data_get_target(data) != uri_list_atom()) return;
  g_signal_stop_emission_by_name(view, "drag-data-received");
  const gint length = gtk_selection_data_get_length(data);
  const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
  const std::string_view list = length > 0 && bytes ? std::string_view(bytes, static_cast<std::size_t>(length)) : "";
  if (self->dropping_) {
    self->deliver(Phase::Drop, list, self->x_, self->y_);
    gtk_drag_finish(context, TRUE, FALSE, time);
  } else {
    self->deliver(Phase::Enter, list, self->x_, self->y_);
  }
}

void DropTarget::on_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer raw) {
  auto* self = static_cast<DropTarget*>(raw);
  if (!self->carries_files(view, context)) return;
  g_signal_stop_emission_by_name(view, "drag-leave");
  // GTK sends a leave just before every drop: only a leave that no drop follows is one.
  if (self->pending_leave_) g_source_remove(self->pending_leave_);
  self->pending_leave_ = g_timeout_add(
      50,
      [](gpointer raw) -> gboolean {
        auto* target = static_cast<DropTarget*>(raw);
        target->pending_leave_ = 0;
        if (!target->dropping_ && target->inside_) target->leave();
        return G_SOURCE_REMOVE;
      },
      self);
}

}  // namespace velmora::gtk
