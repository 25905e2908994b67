#include "gif/manager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string_view>

namespace velmora::gif {

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// "{prefix}-{digits}-{digits}.gif", the form of temp_gif_path.
bool is_tool_file_name(std::string_view name) {
  if (!name.ends_with(".gif")) return false;
  name.remove_suffix(4);
  const auto counter = name.rfind('-');
  if (counter == std::string_view::npos || !all_digits(name.substr(counter + 1))) return false;
  name = name.substr(0, counter);
  const auto pid = name.rfind('-');
  return pid != std::string_view::npos && pid > 0 && all_digits(name.substr(pid + 1));
}

}  // namespace

GifManager::~GifManager() { clear_previews(); }

GifJob GifManager::begin_job() {
  RunGuard guard = job_.supersede();
  CancelFlag flag = guard.flag();
  return GifJob{std::move(guard), std::move(flag)};
}

bool GifManager::cancel() { return job_.cancel(); }

void GifManager::clear_previews() {
  cancel();
  {
    std::lock_guard lock(file_mutex_);
    if (last_preview_) {
      ::unlink(last_preview_->c_str());
      last_preview_.reset();
    }
  }
  std::lock_guard lock(dir_mutex_);
  if (preview_dir_) remove_tool_files(*preview_dir_);
}

void GifManager::set_preview_dir(const std::filesystem::path& dir) {
  std::lock_guard lock(dir_mutex_);
  preview_dir_ = dir;
}

void GifManager::set_last_preview(const std::filesystem::path& file) {
  std::optional<std::filesystem::path> old;
  {
    std::lock_guard lock(file_mutex_);
    old = std::exchange(last_preview_, file);
  }
  if (old && *old != file) ::unlink(old->c_str());
}

void remove_tool_files(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!is_tool_file_name(name)) continue;
    struct stat status {};
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
    ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(listing);
}

}  // namespace velmora::gif
