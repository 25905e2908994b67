/*
 * Builds the menu bar as plain data, hands it to the window host and turns chosen custom items
 * into events. The host passes back only an item's id, so the ids in app_menu and
 * handle_menu_event must stay the same strings.
 */
#include "app/menu.h"

#include <cstdio>

#include "app/app.h"
#include "app/shell_commands.h"
#include "app_identity.h"

namespace velmora {

namespace {

MenuItem custom(std::string id, std::string title, std::string accelerator = {}) {
  // Quit only fills the last field; the kind marks the item as custom.
  return {MenuItem::Kind::Custom, std::move(id), std::move(title), std::move(accelerator), StandardItem::Quit};
}
MenuItem standard(StandardItem item) { return {MenuItem::Kind::Standard, {}, {}, {}, item}; }
// A default MenuItem already has the kind Separator.
MenuItem separator() { return {}; }

}  // namespace

MenuBar app_menu() {
  using S = StandardItem;
  return MenuBar{{
      {VELMORA_APP_NAME,
       {custom("about", "About Velmora"), custom("check-for-updates", "Check for Updates\u2026"), separator(),
        custom("settings", "Settings\u2026", "CmdOrCtrl+,"), separator(), standard(S::Quit)}},
      {"File", {standard(S::CloseWindow)}},
      {"Edit",
       {standard(S::Undo), standard(S::Redo), separator(), standard(S::Cut), standard(S::Copy), standard(S::Paste),
        standard(S::SelectAll)}},
      {"Window", {standard(S::Minimize), standard(S::Zoom), separator(), standard(S::CloseWindow)}},
      {"Help", {custom("help-docs", "Velmora Help", "CmdOrCtrl+?")}},
  }};
}

Status build_app_menu(App& app) {
  WindowHost* host = app.windows();
  if (!host) return fail("no desktop shell to hold the menu");
  // The listener holds app by reference, so app must outlive the installed menu.
  return host->set_app_menu(app_menu(), [&app](std::string_view id) { handle_menu_event(app, id); });
}

void handle_menu_event(App& app, std::string_view id) {
  if (id == "about") return app.emit("velmora://show-about", nullptr);
  if (id == "check-for-updates") return app.emit("velmora://check-updates", nullptr);
  if (id == "settings") return app.emit("velmora://show-settings", nullptr);
  // An unknown id is ignored.
  if (id != "help-docs") return;
  // Only an existing main window gets the event; otherwise the page opens in the browser, where a
  // failure is just logged.
  if (app.windows() && app.windows()->window("main")) return app.emit("velmora://open-docs", nullptr);
  if (auto opened = shell::open_url(kDocsUrl); !opened) {
    std::fprintf(stderr, "[menu] %s\n", opened.error().c_str());
  }
}

}  // namespace velmora
