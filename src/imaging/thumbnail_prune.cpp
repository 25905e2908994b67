/*
 * Trims a folder to its newest regular files by listing them with their modification times,
 * sorting oldest first and deleting from the front. Errors end or skip a step silently, so a
 * folder that cannot be opened is left as it is.
 */
#include "imaging/thumbnail_prune.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/file_time.h"

namespace velmora::imaging::imageio {

namespace {

// A thumbnail write takes well under this; older temporary files are leftovers of a crash.
constexpr auto kInFlightWindow = std::chrono::minutes(5);

bool is_temporary_name(const std::string& name) {
  // More than 5 characters means at least one between the leading dot and ".tmp".
  return name.size() > 5 && name.front() == '.' && name.ends_with(".tmp");
}

}  // namespace

void prune_thumbnail_cache(const std::filesystem::path& dir, std::size_t keep) {
  struct Entry {
    std::filesystem::path path;
    std::int64_t mtime_ns;
  };
  std::vector<Entry> files;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) return;
  const auto now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::int64_t mtime = modified_ns(st);
    // Times before 1970 count as the oldest possible.
    if (mtime < 0) mtime = 0;
    if (is_temporary_name(it->path().filename().string()) &&
        now_ns - mtime < std::chrono::duration_cast<std::chrono::nanoseconds>(kInFlightWindow).count())
      continue;
    files.push_back({it->path(), mtime});
  }
  if (files.size() <= keep) return;
  std::stable_sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.mtime_ns < b.mtime_ns; });
  // With 605 files and `keep` at 600 the 5 oldest go; the return above keeps this unsigned
  // subtraction from wrapping.
  for (std::size_t i = 0; i < files.size() - keep; ++i) std::filesystem::remove(files[i].path, ec);
}

}  // namespace velmora::imaging::imageio
