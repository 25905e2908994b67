#pragma once
// Positioned reads of a file through one 8 KiB buffer, for walking container structures without
// reading the file whole.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::rename {

using Bytes = std::vector<std::uint8_t>;

// Reads beyond the end come back short (and false).
class BufferedFile {
 public:
  explicit BufferedFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~BufferedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  bool ok() const { return fd_ >= 0; }

  bool read(std::uint64_t offset, std::size_t length, Bytes& out) {
    out.clear();
    while (out.size() < length) {
      const std::uint64_t at = offset + out.size();
      if (at < start_ || at >= start_ + filled_) {
        if (!fill(at)) return false;
        if (filled_ == 0) return false;
      }
      const std::size_t from = static_cast<std::size_t>(at - start_);
      const std::size_t n = std::min(length - out.size(), filled_ - from);
      out.insert(out.end(), buffer_ + from, buffer_ + from + n);
    }
    return true;
  }

 private:
  bool fill(std::uint64_t at) {
    start_ = at;
    filled_ = 0;
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer_, sizeof buffer_, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      filled_ = static_cast<std::size_t>(n);
      return true;
    }
  }

  int fd_;
  std::uint8_t buffer_[8192];
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

// The EXIF block (TIFF structure) of a HEIF or AVIF file's "Exif" item, if it has one.
std::optional<Bytes> heif_exif_block(BufferedFile& f);

}  // namespace velmora::rename
