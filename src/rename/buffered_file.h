#pragma once
// Reading a file's container structures piece by piece, never the whole file.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/source_file.h"

namespace velmora::rename {

using Bytes = std::vector<std::uint8_t>;

// Positioned reads of an open source file through one 8 KiB buffer; reads beyond the end come
// back short (and false).
class BufferedFile {
 public:
  explicit BufferedFile(const SourceFile& file) : file_(file) {}
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  bool read(std::uint64_t offset, std::size_t length, Bytes& out) {
    out.clear();
    while (out.size() < length) {
      const std::uint64_t at = offset + out.size();
      if (at < start_ || at >= start_ + buffer_.size()) {
        int error = 0;
        start_ = at;
        if (!file_.read_at(at, kBufferBytes, buffer_, error) || buffer_.empty()) return false;
      }
      const std::size_t from = static_cast<std::size_t>(at - start_);
      const std::size_t n = std::min(length - out.size(), buffer_.size() - from);
      out.insert(out.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(from),
                 buffer_.begin() + static_cast<std::ptrdiff_t>(from + n));
    }
    return true;
  }

 private:
  static constexpr std::size_t kBufferBytes = 8192;
  const SourceFile& file_;
  SourceBytes buffer_;
  std::uint64_t start_ = 0;
};

// The EXIF block (TIFF structure) of a HEIF or AVIF file's "Exif" item, if it has one.
std::optional<Bytes> heif_exif_block(BufferedFile& f);

}  // namespace velmora::rename
