#pragma once
// The application menu: five submenus whose custom items become events for the interface, and
// standard items that the shell carries out itself.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmora {

class App;

// Standard items of a menu bar. The Services, Hide and Hide Others items of other desktops mean
// nothing on Linux and are left out.
enum class StandardItem { Quit, CloseWindow, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Zoom };

struct MenuItem {
  enum class Kind { Custom, Standard, Separator };
  Kind kind = Kind::Separator;
  std::string id;           // custom items
  std::string title;        // custom items
  std::string accelerator;  // "CmdOrCtrl+," notation; empty when none
  StandardItem standard = StandardItem::Quit;
};

struct Submenu {
  std::string title;
  std::vector<MenuItem> items;
};

struct MenuBar {
  std::vector<Submenu> submenus;
};

// The documentation page, opened in the browser when Help is chosen without a main window.
inline constexpr std::string_view kDocsUrl = "https://velmora.app/docs";

MenuBar app_menu();

// Installs app_menu() with handle_menu_event as its listener; the error is the shell's.
Status build_app_menu(App& app);

// Runs on the main thread for every custom item chosen.
void handle_menu_event(App& app, std::string_view id);

}  // namespace velmora
