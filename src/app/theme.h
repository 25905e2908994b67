#pragma once
// The window theme: one word in the "window-theme" file of the configuration directory, applied
// to the main window at start-up and changed by set_window_theme.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/window.h"

namespace velmora {

class App;

inline constexpr Rgba kOpaqueWhite{255, 255, 255, 255};
inline constexpr Rgba kOpaqueBlack{0, 0, 0, 255};

// None when the configuration directory cannot be resolved.
std::optional<std::filesystem::path> window_theme_path(const App& app);

// "light" and "dark" stay; any other text becomes "system".
std::string normalise_theme(std::string_view word);

// The saved word, trimmed; "system" when the file is missing, unreadable or not UTF-8.
std::string read_saved_theme(const App& app);

// Anything but exactly "light" or "dark" follows the system. Never fails.
void apply_window_theme(Window& window, std::string_view word);

// Writes the normalised word (creating the directory), ignoring failures; answers the word.
std::string save_window_theme(const App& app, std::string_view word);

}  // namespace velmora
