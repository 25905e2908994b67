/*
 * Stands in for the desktop so that tests can read back what the app asked of it. The host and its
 * window write to one shared log, which makes the order between menu and window steps visible.
 * Colours and the copied or shown paths are kept in fields and do not appear in the log. Tests set
 * the public fields beforehand to choose the answers.
 */
#pragma once
// A desktop shell stand-in for tests: one window labelled as asked, recording what the setup
// hook, the theme and the menu do to it.

#include <string>
#include <vector>

#include "app/menu.h"
#include "app/window.h"

namespace velmora::test {

class FakeWindow final : public Window {
 public:
  // The window keeps only a reference, so the log must outlive it.
  explicit FakeWindow(std::vector<std::string>& log) : log_(log) {}
  std::string label() const override { return "main"; }
  void show() override { log_.push_back("show"); }
  bool is_maximized() const override { return maximized; }
  void maximize() override {
    log_.push_back("maximize");
    maximized = true;
  }
  void set_theme(WindowTheme t) override {
    theme = t;
    log_.push_back(t == WindowTheme::Light ? "theme light" : t == WindowTheme::Dark ? "theme dark" : "theme system");
  }
  std::optional<WindowTheme> effective_theme() const override { return system; }
  bool set_background_color(Rgba c) override {
    // Stored even when the answer is false, so a refused colour can still be read.
    window_colour = c;
    return background_settable;
  }
  void set_webview_background_color(Rgba c) override { view_colour = c; }

  bool maximized = false;
  bool background_settable = true;
  WindowTheme theme = WindowTheme::System;
  std::optional<WindowTheme> system;  // what "system" shows
  std::optional<Rgba> window_colour, view_colour;

 private:
  std::vector<std::string>& log_;
};

class FakeHost final : public WindowHost {
 public:
  Window* window(std::string_view label) override { return has_main && label == "main" ? &main : nullptr; }
  Status set_app_menu(const MenuBar& bar, MenuListener l) override {
    // Logged before the error is considered, so a failed attempt shows too, while the earlier menu
    // and listener stay.
    log.push_back("menu");
    if (!menu_error.empty()) return fail(menu_error);
    menu = bar;
    listener = std::move(l);
    return {};
  }
  Status copy_image_to_clipboard(const std::string& path) override {
    copied.push_back(path);
    return {};
  }
  bool show_in_file_manager(const std::string& path) override {
    shown.push_back(path);
    return file_manager_answers;
  }

  std::vector<std::string> log;
  // Must stay below `log`: members are built in order of declaration.
  FakeWindow main{log};
  bool has_main = true;
  std::string menu_error;
  MenuBar menu;
  MenuListener listener;
  std::vector<std::string> copied, shown;
  bool file_manager_answers = true;
};

}  // namespace velmora::test
