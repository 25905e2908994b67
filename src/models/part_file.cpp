/*
 * Gathers small writes in memory, passes them on to a file descriptor and has the kernel start
 * writing back as the file grows. open() yields the object, write() fills or bypasses the buffer,
 * and finish() empties it and reports late errors. For bytes that must survive a crash,
 * make_durable() belongs after finish(), since it cannot see what is still buffered.
 */
#include "models/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace velmora::models {

namespace {
std::string errno_text(int error) { return std::error_code(error, std::system_category()).message(); }
}  // namespace

Result<PartFile> PartFile::open(const std::filesystem::path& path, Mode mode) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return fail(errno_text(errno));
  return PartFile(fd);
}

// The source is left with descriptor -1, so only one object ever closes the file.
PartFile::PartFile(PartFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)), unflushed_(other.unflushed_) {}

PartFile::~PartFile() {
  // Closes without writing the buffer out: bytes still held there are lost unless finish() ran
  // first.
  if (fd_ >= 0) ::close(fd_);
}

Status PartFile::write_all(const char* data, std::size_t size) {
  // write() may take only part of the data, so the loop advances by what was accepted.
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    unflushed_ += static_cast<std::size_t>(n);
  }
  if (unflushed_ >= kWritebackStep) {
    // Start writing back what is in while the transfer goes on, so that making the finished file
    // durable waits for little. Only a hint: its failure changes nothing.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    unflushed_ = 0;
  }
  return {};
}

Status make_durable(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno_text(errno));
  const bool synced = ::fsync(fd) == 0;
  // Saved before close(), which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!synced) return fail(errno_text(error));
  return {};
}

void sync_directory(const std::filesystem::path& dir) {
  if (const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

Status PartFile::write(std::string_view bytes) {
  // With 8000 bytes held, 192 more fit exactly; 300 more would make 8300, over 8192, so the 8000
  // go out first and the order is kept.
  if (buffer_.size() + bytes.size() > kBufferSize) {
    TRY(write_all(buffer_.data(), buffer_.size()));
    buffer_.clear();
  }
  // A chunk as large as the buffer goes out at once instead of being copied.
  if (bytes.size() >= kBufferSize) return write_all(bytes.data(), bytes.size());
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return {};
}

Status PartFile::finish() {
  if (fd_ < 0) return {};
  Status written = write_all(buffer_.data(), buffer_.size());
  buffer_.clear();
  const int fd = std::exchange(fd_, -1);
  // The descriptor is closed even after a failed write, and the earlier error is the one reported.
  if (::close(fd) != 0 && written) written = fail(errno_text(errno));
  return written;
}

}  // namespace velmora::models
