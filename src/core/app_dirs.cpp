/*
 * Works out the per-user directories from the environment, read anew on each call. The public
 * lookups share resolve and differ in the variable and the fallback they pass.
 */
#include "core/app_dirs.h"

#include <cstdlib>

namespace velmora {

// With HOME=/home/u and XDG_CACHE_HOME unset, empty or relative, the cache directory is
// /home/u/.cache followed by the identifier.
Result<std::filesystem::path> AppDirs::resolve(const char* variable, const char* home_fallback) const {
  // The base-directory rules ignore relative values.
  if (const char* base = std::getenv(variable); base && base[0] == '/') {
    return std::filesystem::path(base) / identifier_;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return fail("neither {} nor HOME is set to an absolute path", variable);
  return std::filesystem::path(home) / home_fallback / identifier_;
}

Result<std::filesystem::path> AppDirs::config_dir() const { return resolve("XDG_CONFIG_HOME", ".config"); }
Result<std::filesystem::path> AppDirs::data_dir() const { return resolve("XDG_DATA_HOME", ".local/share"); }
Result<std::filesystem::path> AppDirs::cache_dir() const { return resolve("XDG_CACHE_HOME", ".cache"); }

}  // namespace velmora
