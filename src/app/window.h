#pragma once
// A window of the desktop shell as the command layer sees it, and the shell itself (its windows
// by label, the application menu, the clipboard and the file manager). The GTK shell implements
// both; the headless runner has neither, and commands that need them answer their own error text.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora {

struct MenuBar;

enum class WindowTheme { Light, Dark, System };

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;

  // What the setup hook and the theme ask of a window. Failures stay inside the window.
  virtual void show() {}
  virtual bool is_maximized() const { return false; }
  virtual void maximize() {}
  virtual void set_theme(WindowTheme) {}
  // The appearance the window shows now; none when it cannot be read.
  virtual std::optional<WindowTheme> effective_theme() const { return std::nullopt; }
  // False when the window's colour could not be set.
  virtual bool set_background_color(Rgba) { return false; }
  virtual void set_webview_background_color(Rgba) {}
};

// Called on the main thread with the id of the chosen custom item.
using MenuListener = std::function<void(std::string_view id)>;

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual Window* window(std::string_view label) = 0;

  // Builds the menu bar, installs it for the application and routes its custom items to the
  // listener. The error is the shell's text.
  virtual Status set_app_menu(const MenuBar& menu, MenuListener listener) = 0;

  // Puts the image file (PNG or JPEG data), or a reference to any other file, on the clipboard.
  // Callable from any thread; the error is the whole answer text.
  virtual Status copy_image_to_clipboard(const std::string& path) = 0;

  // Puts UTF-8 text on the clipboard. Callable from any thread; the error is the whole answer text.
  virtual Status copy_text_to_clipboard(const std::string& text) {
    (void)text;
    return fail("cannot write SVG to clipboard: this shell has no text clipboard");
  }

  // Asks the desktop's file manager to show the item selected; false when none answered.
  virtual bool show_in_file_manager(const std::string& absolute_path) = 0;
};

}  // namespace velmora
