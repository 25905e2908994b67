#pragma once
// A file's modification time in nanoseconds since the epoch, as caches and identities key on it.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace velmora {

inline std::int64_t modified_ns(const struct stat& status) {
  return std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// Through symbolic links; none when the file cannot be stat'ed.
inline std::optional<std::int64_t> modified_ns(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return modified_ns(status);
}

}  // namespace velmora
