#include "imaging/output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "core/text.h"

namespace velmora::imaging {
namespace fs = std::filesystem;
namespace {

std::string shown(const fs::path& p) { return text::to_valid_utf8(p.native()); }
std::string system_text(int error) { return std::strerror(error); }

// Components as the comparison counts them: repeated separators, "." after the first component
// and a trailing separator do not count; ".." is kept as written.
std::vector<std::string_view> components(const std::string& s) {
  std::vector<std::string_view> out;
  if (!s.empty() && s.front() == '/') out.emplace_back("/");
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t end = std::min(s.find('/', at), s.size());
    const std::string_view part(s.data() + at, end - at);
    if (!part.empty() && !(part == "." && !out.empty())) out.push_back(part);
    at = end + 1;
  }
  return out;
}

// The last component when it names a file (not ".", "..", the root or nothing).
std::optional<std::string> file_name_of(const fs::path& p) {
  const auto parts = components(p.native());
  if (parts.empty()) return std::nullopt;
  const std::string_view last = parts.back();
  if (last == "/" || last == "." || last == "..") return std::nullopt;
  return std::string(last);
}

std::optional<std::string> canonical_text(const fs::path& p) {
  char* resolved = ::realpath(p.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

bool write_all(int fd, ByteView bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A uniquely named, exclusively created temporary file beside the target (same folder, so the
// final move is a rename within one file system).
struct TempFile {
  fs::path path;
  int fd = -1;
  bool keep = false;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty() && !keep) ::unlink(path.c_str());
  }
};

Status create_temp(const fs::path& dir, TempFile& temp) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        dir / fmt::format(".velmora-{:x}-{:x}.tmp", random() & 0xFFFFFFFFFFFFull, counter.fetch_add(1, std::memory_order_relaxed));
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temp.path = candidate;
      temp.fd = fd;
      return {};
    }
    if (errno != EEXIST) return fail(system_text(errno));
  }
  return fail(system_text(EEXIST));
}

// Moves the temporary file to `target` unless a file of that name exists. Answers errno (0 on
// success, EEXIST when the name is taken). Where the file system cannot rename without
// replacing, a hard link (also exclusive) or, last, an exclusively created placeholder serves.
int move_exclusive(const fs::path& from, const fs::path& target) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(from.c_str(), target.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  const int placeholder = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (placeholder < 0) return errno;
  ::close(placeholder);
  if (::rename(from.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(target.c_str());
    return error;
  }
  return 0;
}

}  // namespace

bool same_file(const fs::path& a, const fs::path& b) {
  if (components(a.native()) == components(b.native())) return true;
  if (normalized_path_string(a) == normalized_path_string(b)) return true;
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string normalized_path_string(const fs::path& p) {
  if (auto canonical = canonical_text(p)) return text::to_valid_utf8(*canonical);
  const fs::path parent = p.parent_path();
  const auto name = file_name_of(p);
  if (!parent.empty() && name) {
    if (auto canonical = canonical_text(parent)) return text::to_valid_utf8((fs::path(*canonical) / *name).native());
  }
  return shown(p);
}

fs::path numbered_sibling(const fs::path& path, unsigned n) {
  const std::string name = file_name_of(path).value_or("");
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot != 0;
  const std::string stem = text::to_valid_utf8(has_extension ? name.substr(0, dot) : name);
  const std::string numbered = has_extension
                                   ? fmt::format("{}-{}.{}", stem, n, text::to_valid_utf8(name.substr(dot + 1)))
                                   : fmt::format("{}-{}", stem, n);
  const fs::path parent = file_name_of(path) ? path.parent_path() : path;
  return parent / numbered;
}

Result<fs::path> write_output_file(const fs::path& path, ByteView bytes, bool overwrite) {
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return fail("cannot create {}: {}", shown(parent), ec.message());
  }
  TempFile temp;
  if (auto made = create_temp(parent.empty() ? fs::path(".") : parent, temp); !made)
    return fail("cannot write {}: {}", shown(path), made.error());
  int error = 0;
  if (!write_all(temp.fd, bytes, error)) return fail("cannot write {}: {}", shown(path), system_text(error));

  if (overwrite) {
    // Replacing a file: keep its permission bits, and make the new content durable before the
    // rename publishes it, so a crash cannot leave an empty file where the old one was.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
      ::fchmod(temp.fd, existing.st_mode & 07777);
      if (::fsync(temp.fd) != 0) return fail("cannot write {}: {}", shown(path), system_text(errno));
    }
    if (::close(temp.fd) != 0) {
      temp.fd = -1;
      return fail("cannot write {}: {}", shown(path), system_text(errno));
    }
    temp.fd = -1;
    if (::rename(temp.path.c_str(), path.c_str()) != 0) return fail("cannot write {}: {}", shown(path), system_text(errno));
    temp.keep = true;
    return path;
  }

  const int closed = ::close(temp.fd);
  temp.fd = -1;
  if (closed != 0) return fail("cannot write {}: {}", shown(path), system_text(errno));
  for (unsigned n = 1; n <= kMaxNumberedName; ++n) {
    const fs::path candidate = n == 1 ? path : numbered_sibling(path, n);
    const int moved = move_exclusive(temp.path, candidate);
    if (moved == 0) {
      temp.keep = true;
      return candidate;
    }
    if (moved != EEXIST) return fail("cannot write {}: {}", shown(candidate), system_text(moved));
  }
  return fail("cannot find an available output filename for {}", shown(path));
}

}  // namespace velmora::imaging
