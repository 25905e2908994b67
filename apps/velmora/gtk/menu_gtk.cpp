// The menu bar as GTK menus. Custom items and Quit and Close Window get real accelerators
// ("CmdOrCtrl" is Ctrl here); the Edit items only show theirs, so the keys reach the page first
// and WebKit edits as it always does, while choosing the item runs the web view's editing command.

#include <vector>

#include "apps/velmora/gtk/shell.h"

namespace velmora::gtk {

namespace {

struct Shortcut {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
};

// "CmdOrCtrl+Shift+," and the like.
std::optional<Shortcut> parse_accelerator(std::string_view text) {
  // "CmdOrCtrl+Shift+S" is taken apart from the left: two rounds collect Control and Shift, and
  // the remaining "S" is the key. Modifier names are case-sensitive, and an unknown one rejects
  // the whole text.
  Shortcut shortcut;
  while (true) {
    // Searching from index 1 lets plus itself be the key: "Ctrl++" splits at index 4, and the "+"
    // left over is not taken for a separator.
    const auto plus = text.find('+', 1);
    if (plus == std::string_view::npos) break;
    const std::string_view mod = text.substr(0, plus);
    if (mod == "CmdOrCtrl" || mod == "CommandOrControl" || mod == "Ctrl" || mod == "Control" || mod == "Cmd")
      shortcut.mods = GdkModifierType(shortcut.mods | GDK_CONTROL_MASK);
    else if (mod == "Shift") shortcut.mods = GdkModifierType(shortcut.mods | GDK_SHIFT_MASK);
    else if (mod == "Alt") shortcut.mods = GdkModifierType(shortcut.mods | GDK_MOD1_MASK);
    else return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  // A single character is lowered, so "S" and "s" give the same key and Shift has to be written
  // out. Anything longer is looked up as a GDK key name, such as "F5" or "Delete".
  if (text.size() == 1) shortcut.key = gdk_unicode_to_keyval(static_cast<guint32>(gdk_keyval_to_lower(text[0])));
  else shortcut.key = gdk_keyval_from_name(std::string(text).c_str());
  // GDK reports an unknown name as VoidSymbol. A text that ends after its modifier, such as
  // "Ctrl+", leaves an empty name and is refused here as well.
  if (shortcut.key == 0 || shortcut.key == GDK_KEY_VoidSymbol) return std::nullopt;
  return shortcut;
}

struct StandardSpec {
  const char* title;
  const char* accelerator;
  bool bound;  // a real accelerator, or shown only
};

// An empty accelerator means the item has none; add_shortcut accepts that as success.
StandardSpec standard_spec(StandardItem item) {
  switch (item) {
    case StandardItem::Quit: return {"Quit Velmora", "Ctrl+q", true};
    case StandardItem::CloseWindow: return {"Close Window", "Ctrl+w", true};
    case StandardItem::Undo: return {"Undo", "Ctrl+z", false};
    case StandardItem::Redo: return {"Redo", "Ctrl+Shift+z", false};
    case StandardItem::Cut: return {"Cut", "Ctrl+x", false};
    case StandardItem::Copy: return {"Copy", "Ctrl+c", false};
    case StandardItem::Paste: return {"Paste", "Ctrl+v", false};
    case StandardItem::SelectAll: return {"Select All", "Ctrl+a", false};
    case StandardItem::Minimize: return {"Minimize", "", false};
    case StandardItem::Zoom: return {"Zoom", "", false};
  }
  return {"", "", false};
}

void run_standard(MainWindow& window, StandardItem item) {
  WebKitWebView* view = window.view();
  switch (item) {
    // Both ask the window to close as its close button would. Once it is destroyed, MainWindow's
    // "destroy" handler quits the shell, so closing the window ends the program too.
    case StandardItem::Quit:
    case StandardItem::CloseWindow: gtk_window_close(window.gtk_window()); break;
    case StandardItem::Undo: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_UNDO); break;
    case StandardItem::Redo: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_REDO); break;
    case StandardItem::Cut: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_CUT); break;
    case StandardItem::Copy: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY); break;
    case StandardItem::Paste: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE); break;
    case StandardItem::SelectAll:
      webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case StandardItem::Minimize: gtk_window_iconify(window.gtk_window()); break;
    case StandardItem::Zoom:
      if (window.is_maximized()) gtk_window_unmaximize(window.gtk_window());
      else gtk_window_maximize(window.gtk_window());
      break;
  }
}

// What a standard item's handler needs, one per item and freed with its signal connection. The
// window is only borrowed and must outlive the menu.
struct StandardAction {
  MainWindow* window;
  StandardItem item;
};

// No accelerator is a success and one that cannot be parsed is an error, whether or not it would
// be bound.
Status add_shortcut(GtkWidget* item, GtkAccelGroup* accels, std::string_view accelerator, bool bound) {
  if (accelerator.empty()) return {};
  auto shortcut = parse_accelerator(accelerator);
  if (!shortcut) return fail("invalid accelerator {}", accelerator);
  if (bound) {
    // Pressing the keys now emits "activate" on the item, so the shortcut and a click run the same
    // handler.
    gtk_widget_add_accelerator(item, "activate", accels, shortcut->key, shortcut->mods, GTK_ACCEL_VISIBLE);
  } else if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_ACCEL_LABEL(label)) {
    // Only the label changes. Nothing is registered in the accelerator group, so the key press
    // still goes to the page.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), shortcut->key, shortcut->mods);
  }
  return {};
}

}  // namespace

// Builds the whole bar first and attaches it to the window only at the end, so an invalid custom
// accelerator returns with the window unchanged. The listener is kept by address and must outlive
// the items. custom_items receives borrowed pointers: the menus own the widgets.
Status build_menu_bar(MainWindow& window, const MenuBar& menu, const MenuListener& listener,
                      std::map<std::string, GtkWidget*, std::less<>>& custom_items) {
  g_autoptr(GtkAccelGroup) accels = gtk_accel_group_new();
  // Held until the window's box takes it, so a failed shortcut leaves nothing behind.
  g_autoptr(GtkWidget) bar = GTK_WIDGET(g_object_ref_sink(gtk_menu_bar_new()));
  for (const Submenu& sub : menu.submenus) {
    GtkWidget* top = gtk_menu_item_new_with_label(sub.title.c_str());
    GtkWidget* items = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(items), accels);
    for (const MenuItem& entry : sub.items) {
      GtkWidget* item = nullptr;
      if (entry.kind == MenuItem::Kind::Separator) {
        item = gtk_separator_menu_item_new();
      } else if (entry.kind == MenuItem::Kind::Custom) {
        item = gtk_menu_item_new_with_label(entry.title.c_str());
        if (auto added = add_shortcut(item, accels, entry.accelerator, true); !added) {
          // The item is in no menu yet and has only its floating reference. Sinking that turns it
          // into one g_autoptr can drop, which frees the widget.
          g_autoptr(GtkWidget) unused = GTK_WIDGET(g_object_ref_sink(item));
          return added;
        }
        // The item carries its own copy of the id, so the handler does not depend on `menu` still
        // existing when the item is chosen.
        g_object_set_data_full(G_OBJECT(item), "velmora-menu-id", std::make_unique<std::string>(entry.id).release(),
                               &free_data<std::string>);
        g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer raw) {
                           const auto* listener = static_cast<const MenuListener*>(raw);
                           const auto* id = static_cast<std::string*>(g_object_get_data(G_OBJECT(self), "velmora-menu-id"));
                           // The listener is tested at each activation, so an empty one makes the
                           // item do nothing.
                           if (*listener && id) (*listener)(*id);
                         }),
                         const_cast<MenuListener*>(&listener));
        // If two items share an id, the map keeps the later one, though both still report that id
        // when chosen.
        custom_items[entry.id] = item;
      } else {
        // The result of add_shortcut is dropped below because these accelerators come from the
        // fixed table, where each is either empty or parses.
        const StandardSpec spec = standard_spec(entry.standard);
        item = gtk_menu_item_new_with_label(spec.title);
        (void)add_shortcut(item, accels, spec.accelerator, spec.bound);
        auto action = std::make_unique<StandardAction>(StandardAction{&window, entry.standard});
        g_signal_connect_data(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer raw) {
                                auto* a = static_cast<StandardAction*>(raw);
                                run_standard(*a->window, a->item);
                              }),
                              action.release(), &free_closure_data<StandardAction>, GConnectFlags(0));
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(items), item);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  // Until the group is added to the window its shortcuts do not fire. The window and the box take
  // their own references to the group and the bar, so the local ones can end here.
  gtk_window_add_accel_group(window.gtk_window(), accels);
  gtk_box_pack_start(window.layout(), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
  return {};
}

}  // namespace velmora::gtk
