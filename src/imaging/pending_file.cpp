#include "imaging/pending_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

namespace velmora::imaging {
namespace fs = std::filesystem;
namespace {

fs::path hidden_name(const fs::path& dir) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
  return dir / fmt::format(".velmora-{:x}-{:x}.tmp", random() & 0xFFFFFFFFFFFFull,
                           counter.fetch_add(1, std::memory_order_relaxed));
}

// Moves `from` to `target` unless a file of that name exists (0, EEXIST or errno). Where the
// file system cannot rename without replacing, a hard link (also exclusive) serves.
int move_exclusive(const fs::path& from, const fs::path& target) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(from.c_str(), target.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// 0 when `target` may be replaced: absent, a regular file or a link to one. A rename puts a
// regular file in place of anything, so run as root an output mistyped as /dev/null would replace
// the machine's /dev/null. (A node made between this look and the rename is not seen; the
// mistakes this guards against were there long before.)
int replaceable(const fs::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return 0;  // absent (or a dangling link): the rename decides
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
}

}  // namespace

std::string publish_error_text(int answer) {
  return answer == kNotRegularFile ? std::string("not a regular file") : std::string(std::strerror(answer));
}

Result<PendingFile> PendingFile::create(const fs::path& dir, mode_t mode) {
  const int unnamed = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (unnamed >= 0) return PendingFile(unnamed, dir, {});
  // EISDIR and EOPNOTSUPP: a kernel or file system without unnamed files.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(std::strerror(errno));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = hidden_name(dir);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return PendingFile(fd, dir, std::move(candidate));
    if (errno != EEXIST) return fail(std::strerror(errno));
  }
  return fail(std::strerror(EEXIST));
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      dir_(std::move(other.dir_)),
      sibling_(std::move(other.sibling_)),
      published_(std::exchange(other.published_, true)) {}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!published_ && !sibling_.empty()) ::unlink(sibling_.c_str());
}

bool PendingFile::close(int& error) {
  if (fd_ < 0) return true;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed == 0) return true;
  error = errno;
  return false;
}

int PendingFile::link_to(const fs::path& target) {
  const std::string self = fmt::format("/proc/self/fd/{}", fd_);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  int error = errno;
  if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
    // Without /proc, linking by descriptor (which needs a privilege) is what is left.
    if (::linkat(fd_, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) return 0;
    error = errno;
  }
  return error;
}

int PendingFile::publish_exclusive(const fs::path& target) {
  const int result = sibling_.empty() ? link_to(target) : move_exclusive(sibling_, target);
  if (result == 0) published_ = true;
  return result;
}

int PendingFile::publish_replacing(const fs::path& target) {
  if (const int refused = replaceable(target); refused != 0) return refused;
  if (!sibling_.empty()) {
    if (::rename(sibling_.c_str(), target.c_str()) != 0) return errno;
    published_ = true;
    return 0;
  }
  // An unnamed file cannot be renamed over another: it gets a hidden name first, for as long as
  // the rename takes.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path named = hidden_name(dir_);
    const int linked = link_to(named);
    if (linked == EEXIST) continue;
    if (linked != 0) return linked;
    if (::rename(named.c_str(), target.c_str()) != 0) {
      const int error = errno;
      ::unlink(named.c_str());
      return error;
    }
    published_ = true;
    return 0;
  }
  return EEXIST;
}

}  // namespace velmora::imaging
