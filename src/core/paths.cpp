/*
 * Turns path text into forms that can be compared, shown and keyed. path_components does the
 * splitting that keys, file names and the first test of same_file rest on, and it never touches
 * the disk. resolve_path lets name_path fill the record and then adds the canonical text, the one
 * step there that asks the file system.
 */
#include "core/paths.h"

#include <sys/stat.h>

#include <cstdlib>

#include "core/text.h"

namespace velmora {
namespace fs = std::filesystem;
namespace {

// realpath allocates the result itself when given a null buffer, so it is freed here; a path that
// does not resolve gives none.
std::optional<std::string> canonical_text(const fs::path& p) {
  char* resolved = ::realpath(p.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

}  // namespace

std::string path_key(const std::string& path) {
  std::string out;
  // Ending each component with a NUL, which no system path can contain, keeps "a/b" and "ab" from
  // sharing a key.
  for (auto c : path_components(path)) out.append(c).push_back('\0');
  return out;
}

// The views point into `s`, which must outlive them.
std::vector<std::string_view> path_components(const std::string& s) {
  std::vector<std::string_view> out;
  if (!s.empty() && s.front() == '/') out.emplace_back("/");
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t end = std::min(s.find('/', at), s.size());
    const std::string_view part(s.data() + at, end - at);
    // "/a//./b/" gives "/", "a", "b", while "./a" keeps its "." because nothing precedes it.
    if (!part.empty() && !(part == "." && !out.empty())) out.push_back(part);
    at = end + 1;
  }
  return out;
}

std::optional<std::string> file_name_of(const fs::path& p) {
  const auto parts = path_components(p.native());
  if (parts.empty()) return std::nullopt;
  const std::string_view last = parts.back();
  if (last == "/" || last == "." || last == "..") return std::nullopt;
  return std::string(last);
}

NameParts split_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // "archive.tar.gz" splits into "archive.tar" and "gz".
  if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::optional<std::string_view> extension_of(std::string_view name) { return split_file_name(name).extension; }

std::optional<std::string> extension_key(std::string_view name) {
  const auto ext = extension_of(name);
  if (!ext || !text::is_valid_utf8(*ext)) return std::nullopt;
  return text::ascii_lower(*ext);
}

std::string normalized_path_string(const fs::path& p) {
  if (auto canonical = canonical_text(p)) return text::to_valid_utf8(*canonical);
  const fs::path parent = p.parent_path();
  const auto name = file_name_of(p);
  // Covers an output not yet written: with /link pointing to /data, /link/new.png becomes
  // /data/new.png.
  if (!parent.empty() && name) {
    if (auto canonical = canonical_text(parent)) return text::to_valid_utf8((fs::path(*canonical) / *name).native());
  }
  return text::to_valid_utf8(p.native());
}

ResolvedPath resolve_path(std::string path) {
  ResolvedPath r = name_path(std::move(path));
  r.canonical = normalized_path_string(r.path);
  return r;
}

ResolvedPath name_path(std::string path) {
  ResolvedPath r;
  r.path = fs::path(std::move(path));
  r.display = text::to_valid_utf8(r.path.native());
  if (auto name = file_name_of(r.path)) {
    r.name = text::to_valid_utf8(*name);
    // Taken from the raw name, not the repaired one, so an invalid extension gives none instead of
    // one holding U+FFFD.
    r.extension = extension_key(*name);
  } else {
    r.name = r.display;
  }
  return r;
}

bool same_file(const ResolvedPath& a, const ResolvedPath& b) {
  if (path_components(a.path.native()) == path_components(b.path.native())) return true;
  // Records from name_path have empty canonical texts and would all compare equal here.
  if (a.canonical == b.canonical) return true;
  struct stat sa {}, sb {};
  return ::stat(a.path.c_str(), &sa) == 0 && ::stat(b.path.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace velmora
