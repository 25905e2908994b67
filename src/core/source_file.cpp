/*
 * Turns a resolved path into an open descriptor of a regular file and reads bytes from it at
 * explicit offsets. The status taken when opening supplies the size that read_prefix and read_all
 * rely on, and both go through read_at. System errors and refusals become text through
 * cannot_read.
 */
#include "core/source_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include <fmt/format.h>

namespace velmora {
namespace {

std::string limit_text(std::uint64_t bytes) {
  // Only exact multiples get the larger unit: 1 GiB prints as "1 GiB", 1.5 GiB as "1536 MiB", and
  // 1500 as "1500 bytes".
  if (bytes >= (1u << 30) && bytes % (1u << 30) == 0) return fmt::format("{} GiB", bytes >> 30);
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
  return fmt::format("{} bytes", bytes);
}

}  // namespace

std::string cannot_read(std::string_view display, std::string_view reason) {
  return fmt::format("cannot read {}: {}", display, reason);
}

SourceFile::SourceFile(int fd, const struct stat& status, std::string display)
    : fd_(fd), status_(status), display_(std::move(display)) {}

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// this object.
SourceFile::SourceFile(SourceFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), status_(other.status_), display_(std::move(other.display_)) {}

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SourceFile::failure(std::string_view reason) const { return cannot_read(display_, reason); }

Result<SourceFile> SourceFile::open(const ResolvedPath& path) {
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer, for ever.
  const int fd = ::open(path.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(cannot_read(path.display, std::strerror(errno)));
  struct stat st {};
  // The check asks the open descriptor, not the path, so the file examined is the one read later
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return fail(cannot_read(path.display, std::strerror(error)));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(cannot_read(path.display, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file"));
  }
  return SourceFile(fd, st, path.display);
}

bool SourceFile::read_at(std::uint64_t offset, std::uint64_t length, SourceBytes& out, int& error) const {
  out.resize(static_cast<std::size_t>(length));
  std::size_t got = 0;
  while (got < out.size()) {
    // A call may return fewer bytes than asked, so each round continues at offset + got; pread
    // leaves the descriptor's own position alone.
    const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      out.clear();
      return false;
    }
    // End of file before the full length, as when the file shrank after opening: not an error, and
    // the buffer is cut to what arrived.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

Result<SourceBytes> SourceFile::read_prefix(std::uint64_t length) const {
  SourceBytes out;
  int error = 0;
  if (!read_at(0, std::min(length, size()), out, error)) return fail(failure(std::strerror(error)));
  return out;
}

Result<SourceBytes> SourceFile::read_all(std::uint64_t limit) const {
  if (size() > limit) return fail(failure(fmt::format("the file is larger than {}", limit_text(limit))));
  // A size within the limit can still exceed the memory at hand; the failed allocation becomes an
  // ordinary error naming the file.
  try {
    return read_prefix(size());
  } catch (const std::bad_alloc&) {
    return fail(failure("out of memory"));
  }
}

Result<SourceBytes> read_source(const ResolvedPath& path, std::uint64_t limit) {
  const SourceFile file = TRY(SourceFile::open(path));
  return file.read_all(limit);
}

}  // namespace velmora
