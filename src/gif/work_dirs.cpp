#include "gif/work_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace velmora::gif {

namespace {

std::unexpected<std::string> cannot_create(std::string_view reason) {
  return fail("cannot create GIF work directory: {}", reason);
}

// Makes `dir` 0700 when missing and checks that what is there is a folder of ours, no link.
Result<void> ensure_private(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return cannot_create(std::strerror(errno));
  struct stat status {};
  if (::lstat(dir.c_str(), &status) != 0) return cannot_create(std::strerror(errno));
  if (S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode))
    return cannot_create(fmt::format("{} is not a folder", dir.string()));
  if (status.st_uid != ::geteuid()) return cannot_create(fmt::format("{} belongs to another user", dir.string()));
  return {};
}

Result<std::filesystem::path> gif_dir(const AppDirs& dirs, const char* name) {
  std::filesystem::path base;
  if (auto cache = dirs.cache_dir()) {
    base = *cache;
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    if (ec) return cannot_create(ec.message());
  } else {
    base = TRY(private_temp_dir("velmora"));
  }
  TRY(ensure_private(base / name));
  return base / name;
}

}  // namespace

Result<std::filesystem::path> private_temp_dir(std::string_view name) {
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  const auto dir = temp / fmt::format("{}-{}", name, ::geteuid());
  TRY(ensure_private(dir));
  struct stat status {};
  if (::lstat(dir.c_str(), &status) != 0) return cannot_create(std::strerror(errno));
  if ((status.st_mode & 077) != 0) return cannot_create(fmt::format("{} is open to other users", dir.string()));
  return dir;
}

Result<std::filesystem::path> gif_preview_dir(const AppDirs& dirs) { return gif_dir(dirs, "gif-preview"); }

Result<std::filesystem::path> gif_work_dir(const AppDirs& dirs) { return gif_dir(dirs, "gif-tmp"); }

}  // namespace velmora::gif
