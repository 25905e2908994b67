#pragma once
// Path helpers of the rename tool: comparison keys, staging names, target-name checks, automatic
// suffixes, and the one rename that never replaces a file.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace velmora::rename {

using KeySet = std::unordered_set<std::string>;

// The path with repeated separators and "." components dropped ("" for the current folder), so
// that one place has one text whichever way the plan or a listing spelled it.
std::string normal_path(std::string_view path);

// The comparison key: the normal path as valid UTF-8, under the full Unicode lower-case mapping.
std::string path_key(std::string_view path);

// The folder part of a path ("" when it has none) and a folder joined with a name.
std::string folder_of(std::string_view path);
std::string join_path(std::string_view folder, std::string_view name);

// The next free ".velmora-rename-{pid}-{n}.tmp" beside the path; chosen, not created.
std::string staging_temp_path(const std::string& path);

// None when the target's file name is acceptable, else the error text.
std::optional<std::string> validate_target_name(std::string_view target);

// The first "{stem}_{n}{ext}" (n = 1 .. 99999) beside the target whose key is not taken and at
// which nothing exists; the target itself when every one is taken.
std::string auto_suffix_target(const std::string& target, const KeySet& taken);

// The system's text for an error number: "{description} (os error {n})".
std::string os_error_text(int error);

// A NUL would end the text the system calls see, so they would act on another path than the
// one named: such a path names nothing here.
inline bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

bool path_exists(const std::string& path);      // anything, a dangling link included
bool is_regular_file(const std::string& path);  // following links

// Renames without ever replacing what is at `to`: 0, or the error number (EEXIST when taken).
int move_noreplace(const std::string& from, const std::string& to);

// A file moved onto a fresh staging name in its own folder: the staging path, or the error number.
struct Staged {
  std::string path;
  int error = 0;
};

// What identifies the file a batch wrote, so that undo removes only that file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(const std::string& path);  // without following links

}  // namespace velmora::rename
