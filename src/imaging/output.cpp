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
#include "core/paths.h"
#include "imaging/file_io.h"

namespace velmora::imaging {
namespace fs = std::filesystem;
namespace {

std::string shown(const fs::path& p) { return text::to_valid_utf8(p.native()); }
std::string system_text(int error) { return std::strerror(error); }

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

fs::path numbered_sibling(const fs::path& path, unsigned n) {
  const auto name = file_name_of(path);
  const NameParts parts = split_file_name(name ? std::string_view(*name) : std::string_view());
  const std::string stem = text::to_valid_utf8(parts.stem);
  const std::string numbered = parts.extension
                                   ? fmt::format("{}-{}.{}", stem, n, text::to_valid_utf8(*parts.extension))
                                   : fmt::format("{}-{}", stem, n);
  const fs::path parent = name ? path.parent_path() : path;
  return parent / numbered;
}

Result<fs::path> write_output_file(const fs::path& path, ByteView bytes, bool overwrite) {
  return write_output_file(name_path(path.native()), bytes, overwrite);
}

Result<fs::path> write_output_file(const ResolvedPath& output, ByteView bytes, bool overwrite) {
  const fs::path& path = output.path;
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return fail("cannot create {}: {}", shown(parent), ec.message());
  }
  TempFile temp;
  if (auto made = create_temp(parent.empty() ? fs::path(".") : parent, temp); !made)
    return fail("cannot write {}: {}", output.display, made.error());
  int error = 0;
  if (!write_all(temp.fd, bytes, error)) return fail("cannot write {}: {}", output.display, system_text(error));

  if (overwrite) {
    // Replacing a file: keep its permission bits, and make the new content durable before the
    // rename publishes it, so a crash cannot leave an empty file where the old one was.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
      ::fchmod(temp.fd, existing.st_mode & 07777);
      if (::fsync(temp.fd) != 0) return fail("cannot write {}: {}", output.display, system_text(errno));
    }
    if (::close(temp.fd) != 0) {
      temp.fd = -1;
      return fail("cannot write {}: {}", output.display, system_text(errno));
    }
    temp.fd = -1;
    if (::rename(temp.path.c_str(), path.c_str()) != 0) return fail("cannot write {}: {}", output.display, system_text(errno));
    temp.keep = true;
    return path;
  }

  const int closed = ::close(temp.fd);
  temp.fd = -1;
  if (closed != 0) return fail("cannot write {}: {}", output.display, system_text(errno));
  for (unsigned n = 1; n <= kMaxNumberedName; ++n) {
    const fs::path candidate = n == 1 ? path : numbered_sibling(path, n);
    const int moved = move_exclusive(temp.path, candidate);
    if (moved == 0) {
      temp.keep = true;
      return candidate;
    }
    if (moved != EEXIST) return fail("cannot write {}: {}", shown(candidate), system_text(moved));
  }
  return fail("cannot find an available output filename for {}", output.display);
}

}  // namespace velmora::imaging
