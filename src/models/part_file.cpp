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

PartFile::PartFile(PartFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)) {}

PartFile::~PartFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status PartFile::write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Status PartFile::write(std::string_view bytes) {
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
  if (written && ::fsync(fd_) != 0) written = fail(errno_text(errno));
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && written) written = fail(errno_text(errno));
  return written;
}

}  // namespace velmora::models
