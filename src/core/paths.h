#pragma once
// Paths as every tool handles them: components and file names as the system counts them, the
// one extension parser, and a path resolved once into the record the steps of a request pass on
// (the text to open, to show, to compare and to name the file by).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Components as paths are compared: repeated separators, "." after the first component and a
// trailing separator do not count; ".." is kept as written; a leading "/" is its own component.
std::vector<std::string_view> path_components(const std::string& path);

// A key that equals another path's exactly when their components do (path_components): for caches
// keyed by a path as written, not made canonical.
std::string path_key(const std::string& path);

// The last component when it names a file (not ".", "..", the root or nothing).
std::optional<std::string> file_name_of(const std::filesystem::path& path);

// A file name split at its last dot. A name without a dot, or whose only dot is its first
// character (".profile"), has no extension; "photo." has an empty one.
struct NameParts {
  std::string_view stem;
  std::optional<std::string_view> extension;  // without the dot
};
NameParts split_file_name(std::string_view file_name);

// The extension as written; none as split_file_name says.
std::optional<std::string_view> extension_of(std::string_view file_name);

// The extension ASCII-lower-cased, for matching against known types ("JPG" → "jpg"); none when
// there is none or it is not valid UTF-8. Pass a file name, not a whole path.
std::optional<std::string> extension_key(std::string_view file_name);

// The comparison text of a path: its canonical form when it exists; else its parent's canonical
// form joined with its file name; else the path as given. Invalid UTF-8 is replaced.
std::string normalized_path_string(const std::filesystem::path& path);

// A path as a request gave it, resolved once.
struct ResolvedPath {
  std::filesystem::path path;            // as given: what the system is asked to open
  std::string display;                   // as given, invalid UTF-8 replaced: for messages and answers
  std::string canonical;                 // normalized_path_string, for comparing two paths; empty from name_path
  std::string name;                      // the last component; the whole display text when that is no name
  std::optional<std::string> extension;  // extension_key of the last component
};

// Every field, the canonical form included (a realpath), so call it once per path and pass the
// record on.
ResolvedPath resolve_path(std::string path);
// Every field but the canonical form, for steps that only read and show a path (probing,
// thumbnails) and never compare it with another.
ResolvedPath name_path(std::string path);

// True when both name the same file: equal component by component, equal canonical texts
// (symbolic links resolved, also in the parent of a file not yet written), or, when both exist,
// the same device and inode (hard links, bind mounts). Never fails. Both from resolve_path.
bool same_file(const ResolvedPath& a, const ResolvedPath& b);

}  // namespace velmora
