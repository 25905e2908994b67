#include "gif/stale_work.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

namespace velmora::gif {
namespace {

// The prefixes temp_gif_path is given for work files (previews live elsewhere).
constexpr std::array<std::string_view, 5> kWorkPrefixes = {"gif-merge-clip", "gif-merge-anchor", "gif-merged",
                                                           "gif-out", "gif-split-src"};

std::optional<pid_t> number(std::string_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value <= 0 || value > INT32_MAX)
    return std::nullopt;
  return static_cast<pid_t>(value);
}

// The pid in "{prefix}-{pid}-{n}{suffix}", when the name has that form.
std::optional<pid_t> owner_of(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size() + 1)
    return std::nullopt;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (name.front() != '-') return std::nullopt;
  name.remove_prefix(1);
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || !number(name.substr(dash + 1))) return std::nullopt;
  return number(name.substr(0, dash));
}

bool is_running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// Calls visit(fd, name, status) for each entry of the folder open on `fd` (which it closes),
// with the status of the entry itself, never of what a link leads to.
template <class Visit>
void each_entry(int fd, const Visit& visit) {
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) visit(fd, entry->d_name, status);
  }
  ::closedir(dir);
}

int open_folder(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Empties and removes a folder, going into no symbolic link.
void remove_tree(int parent, const char* name) {
  each_entry(open_folder(parent, name), [](int fd, const char* entry, const struct stat& status) {
    if (S_ISDIR(status.st_mode)) remove_tree(fd, entry);
    else ::unlinkat(fd, entry, 0);
  });
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

void sweep_stale_work_files(const std::filesystem::path& path) {
  each_entry(open_folder(AT_FDCWD, path.c_str()), [](int fd, const char* entry, const struct stat& status) {
    const std::string_view name = entry;
    std::optional<pid_t> owner = owner_of(name, "explode", "");
    const bool folder = owner.has_value();
    for (std::string_view prefix : kWorkPrefixes)
      if (!owner) owner = owner_of(name, prefix, ".gif");
    if (!owner || is_running(*owner)) return;
    if (folder && S_ISDIR(status.st_mode)) remove_tree(fd, entry);
    else if (!folder && S_ISREG(status.st_mode)) ::unlinkat(fd, entry, 0);
  });
}

}  // namespace velmora::gif
