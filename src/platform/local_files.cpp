/*
 * Turns a scheme address into an open descriptor for an image, or into a refusal with an HTTP
 * status. The address is decoded to a path, resolved to its real form, tested against scope and
 * extension, opened, and then compared with what the descriptor names. Scope entries are resolved
 * before they are stored, because containment compares path components only and does not consult
 * the disk.
 */
#include "platform/local_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/app_dirs.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/assets.h"

namespace velmora::platform {

namespace {

// realpath needs each component to exist, so a missing file or a broken link gives nothing.
std::optional<std::filesystem::path> real_path(const std::filesystem::path& p) {
  char buffer[PATH_MAX];
  if (!::realpath(p.c_str(), buffer)) return std::nullopt;
  return std::filesystem::path(buffer);
}

// The real form a folder has, or will have once made: its nearest existing ancestor resolved,
// then the missing components as written. So a cache folder made after start-up is in scope.
std::optional<std::filesystem::path> real_or_future_path(const std::filesystem::path& p) {
  if (!p.is_absolute()) return std::nullopt;
  const std::filesystem::path normal = p.lexically_normal();
  std::filesystem::path missing;
  // Climbs until a folder resolves, collecting the names passed on the way. For /home/u/.cache/x
  // with only /home/u present, missing grows from "x" to ".cache/x" and is then appended to the
  // real form of /home/u.
  for (std::filesystem::path at = normal;; at = at.parent_path()) {
    if (auto real = real_path(at)) return missing.empty() ? *real : (*real / missing).lexically_normal();
    if (at == at.parent_path()) return std::nullopt;
    missing = missing.empty() ? at.filename() : at.filename() / missing;
  }
}

}  // namespace

// Expects a resolved path. Roots are matched by whole components, so /media/usb contains
// /media/usb/a.png but not /media/usb2/a.png.
bool FileScope::contains(const std::filesystem::path& real) const {
  if (files.contains(real) || folders.contains(real.parent_path())) return true;
  for (const auto& root : roots) {
    auto r = root.begin();
    auto p = real.begin();
    for (; r != root.end() && p != real.end() && *r == *p; ++r, ++p) {}
    // Strictly inside: the root itself is no file to serve.
    if (r == root.end() && p != real.end()) return true;
  }
  return false;
}

void FileScope::grant(const std::filesystem::path& chosen) {
  const auto real = real_path(chosen);
  if (!real || *real == "/") return;
  std::error_code ec;
  // A path whose type cannot be read is entered as a single file, the narrower grant.
  if (std::filesystem::is_directory(*real, ec)) folders.insert(*real);
  else files.insert(*real);
}

FileScope default_file_scope(const AppDirs& dirs) {
  std::vector<std::filesystem::path> candidates;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') candidates.emplace_back(home);
  for (const char* root : {"/Volumes", "/media", "/run/media"}) candidates.emplace_back(root);
  if (auto cache = dirs.cache_dir()) candidates.push_back(*cache);
  FileScope scope;
  // A candidate that resolves to "/" is dropped, since as a root it would put every file in scope.
  for (const auto& c : candidates)
    if (auto real = real_or_future_path(c); real && *real != "/") scope.roots.push_back(*real);
  return scope;
}

Result<std::string> path_from_file_url(std::string_view url) {
  std::string_view rest = url;
  const auto scheme = rest.find("://");
  if (scheme == std::string_view::npos) return fail("not a file address");
  rest.remove_prefix(scheme + 3);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return fail("no path in the address");
  rest = rest.substr(slash);
  // Cut before decoding, so an encoded "%3F" or "%23" remains part of the file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Both digits must lie inside the text, so a trailing "%2" fails. "%2F" gives 2 * 16 + 15 =
    // 47, a slash.
    const int hi = i + 2 < rest.size() ? text::hex_digit_value(rest[i + 1]) : -1;
    const int lo = hi >= 0 ? text::hex_digit_value(rest[i + 2]) : -1;
    if (lo < 0) return fail("bad percent-encoding in the address");
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // "%00" decodes to a NUL, at which the C calls would end the path early.
  if (path.find('\0') != std::string::npos) return fail("bad character in the path");
  if (path.starts_with("//")) path.erase(0, 1);
  if (!path.starts_with('/')) return fail("the path is not absolute");
  return path;
}

namespace {

std::optional<std::string> real_extension(const std::filesystem::path& real) {
  const auto name = file_name_of(real);
  return name ? extension_key(*name) : std::nullopt;
}

}  // namespace

// Goes by the extension alone, without reading the contents. Given the resolved path, a link named
// a.png that points to notes.txt is refused.
bool is_servable_image(const std::filesystem::path& real) {
  static constexpr std::string_view kTypes[] = {"png", "jpg", "jpeg", "webp", "gif", "bmp", "tif",
                                                "tiff", "heic", "heif", "avif", "svg", "ico"};
  const auto ext = real_extension(real);
  if (!ext) return false;
  for (auto t : kTypes)
    if (t == *ext) return true;
  return false;
}

namespace {

std::string_view image_content_type(const std::filesystem::path& real) {
  const std::string ext = real_extension(real).value_or("");
  if (ext == "bmp") return "image/bmp";
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  if (ext == "heic" || ext == "heif") return "image/heif";
  if (ext == "avif") return "image/avif";
  return content_type_for(real.string());
}

}  // namespace

std::expected<OpenedFile, FileRefusal> open_scoped_image(const FileScope& scope, std::string_view url) {
  auto path = path_from_file_url(url);
  if (!path) return std::unexpected(FileRefusal{400, path.error()});
  auto real = real_path(*path);
  if (!real) return std::unexpected(FileRefusal{404, "no such file"});
  if (!scope.contains(*real)) return std::unexpected(FileRefusal{403, "outside the allowed folders"});
  if (!is_servable_image(*real)) return std::unexpected(FileRefusal{403, "not an image file"});

  // Open what was checked, without following a link swapped in since and without waiting on a FIFO,
  // then confirm the descriptor names the checked file.
  const int fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // ENOENT means the file vanished after it was resolved. A link put in its place fails with ELOOP
  // through O_NOFOLLOW and answers 403.
  if (fd < 0) return std::unexpected(FileRefusal{errno == ENOENT ? 404 : 403, std::strerror(errno)});
  struct stat st {};
  char opened[PATH_MAX];
  // O_NOFOLLOW guards only the last component; a parent folder exchanged for a link shows up here,
  // as the kernel's name for the descriptor then differs from the checked path. readlink adds no
  // terminator, so the comparison uses its length n.
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(proc.c_str(), opened, sizeof opened - 1);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || n <= 0 || std::string_view(opened, n) != real->string()) {
    ::close(fd);
    return std::unexpected(FileRefusal{403, "not a regular file in the allowed folders"});
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return OpenedFile{fd, std::string(image_content_type(*real)), static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace velmora::platform
