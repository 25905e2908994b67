#pragma once
// The application's per-user directories, following the XDG base-directory rules:
// configuration $XDG_CONFIG_HOME/<id>, data $XDG_DATA_HOME/<id>, cache $XDG_CACHE_HOME/<id>,
// each falling back to ~/.config, ~/.local/share and ~/.cache. Nothing is created by the lookup.

#include <filesystem>
#include <string>

#include "core/result.h"

namespace velmora {

inline constexpr const char* kBundleIdentifier = "app.velmora.desktop";

class AppDirs {
 public:
  explicit AppDirs(std::string identifier = kBundleIdentifier) : identifier_(std::move(identifier)) {}

  Result<std::filesystem::path> config_dir() const;
  Result<std::filesystem::path> data_dir() const;
  Result<std::filesystem::path> cache_dir() const;

 private:
  Result<std::filesystem::path> resolve(const char* variable, const char* home_fallback) const;
  std::string identifier_;
};

}  // namespace velmora
