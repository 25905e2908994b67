/*
 * Keeps one GIF job current and recognises the tool's own temporary files by name alone. Starting
 * a job supersedes the one before, and clearing raises the current job's flag before the previews
 * are deleted. The same name test serves the preview store and the folder cleanup.
 */
#include "gif/manager.h"

#include <cctype>
#include <string_view>

namespace velmora::gif {

namespace {

// An empty string is refused, so a name with nothing after a dash does not pass as numbered.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Works from the right, because the prefix may hold dashes itself: "gif-merge-clip-812-5.gif"
// gives counter 5, then pid 812. The pid's dash must not be at position 0, so "-812-5.gif", which
// has no prefix, is refused.
bool is_tool_file_name(std::string_view name) {
  if (!name.ends_with(".gif")) return false;
  name.remove_suffix(4);
  const auto counter = name.rfind('-');
  if (counter == std::string_view::npos || !all_digits(name.substr(counter + 1))) return false;
  name = name.substr(0, counter);
  const auto pid = name.rfind('-');
  return pid != std::string_view::npos && pid > 0 && all_digits(name.substr(pid + 1));
}

GifManager::~GifManager() { clear_previews(); }

GifJob GifManager::begin_job() {
  RunGuard guard = job_.supersede();
  // Taken before the guard is moved into the job, as the guard must not be asked for it
  // afterwards.
  CancelFlag flag = guard.flag();
  return GifJob{std::move(guard), std::move(flag)};
}

bool GifManager::cancel() { return job_.cancel(); }

void GifManager::clear_previews() {
  cancel();
  previews_.clear();
}

void remove_tool_files(const std::filesystem::path& dir) { remove_files_named(dir, is_tool_file_name); }

}  // namespace velmora::gif
