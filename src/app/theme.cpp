/*
 * Stores the theme word in a file and applies it to a window. Saving normalises the word, but
 * reading returns whatever valid text the file holds, only trimmed; apply_window_theme copes with
 * that by treating an unknown word as the system theme.
 */
#include "app/theme.h"

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "core/text.h"

namespace velmora {

std::optional<std::filesystem::path> window_theme_path(const App& app) {
  auto dir = app.dirs().config_dir();
  if (!dir) return std::nullopt;
  return *dir / "window-theme";
}

std::string normalise_theme(std::string_view word) {
  if (word == "light" || word == "dark") return std::string(word);
  return "system";
}

std::string read_saved_theme(const App& app) {
  auto path = window_theme_path(app);
  if (!path) return "system";
  std::ifstream in(*path, std::ios::binary);
  if (!in) return "system";
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file is no read error: it sets the failbit of text, not the badbit of in, and the
  // answer is an empty string.
  if (in.bad()) return "system";
  const std::string content = text.str();
  if (!text::is_valid_utf8(content)) return "system";
  return std::string(text::trim_unicode(content));
}

void apply_window_theme(Window& window, std::string_view word) {
  Rgba colour = kOpaqueWhite;
  if (word == "light") {
    window.set_theme(WindowTheme::Light);
  } else if (word == "dark") {
    window.set_theme(WindowTheme::Dark);
    colour = kOpaqueBlack;
  } else {
    window.set_theme(WindowTheme::System);
    // Asked after the switch to the system theme. An unreadable appearance compares unequal to
    // Dark, so the colour stays white.
    if (window.effective_theme() == WindowTheme::Dark) colour = kOpaqueBlack;
  }
  // The webview is coloured only if the window took the colour, so the two do not differ.
  if (window.set_background_color(colour)) window.set_webview_background_color(colour);
}

std::string save_window_theme(const App& app, std::string_view word) {
  std::string normalised = normalise_theme(word);
  if (auto path = window_theme_path(app)) {
    // The error_code overload reports failure without throwing; the write is then still tried.
    std::error_code ignored;
    std::filesystem::create_directories(path->parent_path(), ignored);
    std::ofstream(*path, std::ios::binary | std::ios::trunc) << normalised;
  }
  return normalised;
}

}  // namespace velmora
