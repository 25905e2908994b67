/*
 * Turns picked files and folders into one record per image, and lists the names in folders. A scan
 * has two passes: the first gathers paths, walking folders and filtering by extension, and the
 * second drops repeated paths and reads each file's times, pixel size and EXIF facts. Paths keep
 * their raw bytes for the system calls, and only the text put in a record is made valid UTF-8.
 * Whatever cannot be read is left out without an error, so a result may be shorter than the input.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <set>
#include <unordered_set>

#include "core/paths.h"
#include "core/text.h"
#include "rename/exif_facts.h"
#include "rename/paths.h"
#include "rename/pixel_size.h"
#include "rename/rename.h"

namespace velmora::rename {
namespace {

constexpr std::array<std::string_view, 12> kExtensions = {"png", "jpg",  "jpeg", "webp", "heic", "heif",
                                                          "tif", "tiff", "bmp",  "gif",  "avif", "svg"};

using FolderId = std::pair<dev_t, ino_t>;

// readdir promises no order, so sorting makes a scan repeatable. By bytes, "10.png" comes before
// "2.png" and "B.png" before "a.png".
std::vector<std::string> sorted_entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());  // byte order
  return names;
}

// A dot name that is not valid UTF-8 does not count as hidden, so the scan still takes it up. The
// name must not be empty, which holds for directory entries.
bool is_hidden(const std::string& name) { return name.front() == '.' && text::is_valid_utf8(name); }

// `ancestors` holds the folders on the way down: a link back to one of them is a cycle, cut here.
void collect(const std::string& dir, bool recursive, std::vector<std::string>& out, std::set<FolderId>& ancestors) {
  // stat follows links, so a link to a folder shows the device and inode of the folder itself; the
  // cycle check depends on that.
  struct stat self {};
  if (::stat(dir.c_str(), &self) != 0) return;
  if (!ancestors.insert({self.st_dev, self.st_ino}).second) return;
  for (const auto& name : sorted_entries(dir)) {
    if (is_hidden(name)) continue;
    auto path = join_path(dir, name);
    struct stat st {};
    // A dangling link fails here and is passed over.
    if (::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (recursive) collect(path, recursive, out, ancestors);
    } else if (S_ISREG(st.st_mode) && is_supported_image_ext(path)) {
      out.push_back(std::move(path));
    }
  }
  // Taken out again on the way up, so only a real cycle is cut: a folder reached through two
  // sibling links is walked both times.
  ancestors.erase({self.st_dev, self.st_ino});
}

// 12 s and 345,678,900 ns give 12,345. A time before 1970 has negative seconds, which the unsigned
// cast would turn into a huge number.
std::optional<std::uint64_t> millis(const statx_timestamp& t) {
  if (t.tv_sec < 0) return std::nullopt;
  return static_cast<std::uint64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

std::optional<RenameFileInfo> file_info(const std::string& path) {
  // With flags 0 a link is followed, so size and times are those of the file it points to.
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return std::nullopt;
  if (!S_ISREG(sx.stx_mode)) return std::nullopt;
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return std::nullopt;
  RenameFileInfo info;
  info.path = text::to_valid_utf8(path);
  info.name = text::to_valid_utf8(name);
  const std::string folder = folder_of(path);
  info.directory = text::to_valid_utf8(folder);
  const auto folder_slash = folder.rfind('/');
  // The last part of the folder: "photos/2024" gives "2024", and a folder without a slash is used
  // whole.
  info.parent_folder =
      text::to_valid_utf8(folder_slash == std::string::npos ? folder : folder.substr(folder_slash + 1));
  info.size_bytes = sx.stx_size;
  // statx can succeed without filling every field; the mask tells whether this one holds a value.
  if (sx.stx_mask & STATX_BTIME) info.created_ms = millis(sx.stx_btime);
  if (sx.stx_mask & STATX_MTIME) info.modified_ms = millis(sx.stx_mtime);
  info.name_error = listed_name_error(path);
  // The record is still returned, so the file shows up with its name error.
  if (info.name_error) return info;
  const auto size = displayed_pixel_size(path);
  info.width = size.width;
  info.height = size.height;
  auto facts = read_exif_facts(path);
  info.taken_date = std::move(facts.taken_date);
  info.camera_model = std::move(facts.camera_model);
  return info;
}

}  // namespace

// Only the part after the last slash is examined, so a dot in a folder name cannot pass for an
// extension.
bool is_supported_image_ext(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto ext =
      extension_key(slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1));
  return ext && std::find(kExtensions.begin(), kExtensions.end(), *ext) != kExtensions.end();
}

// Each call starts with no ancestors and appends to `out`, which may already hold paths from
// earlier calls.
void collect_dir_images(const std::string& dir, bool recursive, std::vector<std::string>& out) {
  std::set<FolderId> ancestors;
  collect(dir, recursive, out, ancestors);
}

std::vector<RenameFileInfo> scan_paths(const std::vector<std::string>& paths, bool recursive) {
  std::vector<std::string> found;
  for (const auto& p : paths) {
    struct stat st {};
    // The NUL check comes first because c_str() would be cut at the NUL and stat would look at
    // another path.
    if (has_nul(p) || ::stat(p.c_str(), &st) != 0) continue;
    // A file picked directly needs a supported extension but may be hidden; dot names are left out
    // only inside a walked folder.
    if (S_ISDIR(st.st_mode)) collect_dir_images(p, recursive, found);
    else if (S_ISREG(st.st_mode) && is_supported_image_ext(p)) found.push_back(p);
  }
  std::unordered_set<std::string> seen;
  std::vector<RenameFileInfo> out;
  for (const auto& path : found) {
    // The first occurrence keeps its place, so a file picked by itself and met again in its folder
    // under the same path gives one record.
    if (!seen.insert(path).second) continue;  // bytes: two names may differ only where neither is UTF-8
    if (auto info = file_info(path)) out.push_back(std::move(*info));
  }
  return out;
}

std::map<std::string, std::vector<std::string>> list_dir_entries(const std::vector<std::string>& dirs) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& dir : dirs) {
    if (dir.empty() || out.contains(dir)) continue;
    // The entry is made before the folder is opened, so a folder that cannot be listed still
    // appears, with no names.
    auto& names = out[dir];
    DIR* d = has_nul(dir) ? nullptr : ::opendir(dir.c_str());
    if (!d) continue;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      // A target is always valid UTF-8, so a name that is not can never be in its way.
      if (name != "." && name != ".." && text::is_valid_utf8(name)) names.emplace_back(name);
    }
    ::closedir(d);
  }
  return out;
}

}  // namespace velmora::rename
