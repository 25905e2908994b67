#pragma once
// The one way a tool reads a source file the user named: opened without waiting (a FIFO or a
// device given as a path cannot hold a worker beyond the reach of cancel), refused unless it is a
// regular file, read with a size bound. Failures read "cannot read {path}: {reason}".

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/result.h"

namespace velmora {

// No source is read whole beyond this (1 GiB); header reads and streaming decoders are unbounded.
inline constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{1} << 30;

using SourceBytes = std::vector<std::uint8_t>;

// An open regular file; closed with the object.
class SourceFile {
 public:
  // "cannot read {display}: {reason}": the system's text for a failed open, "Is a directory",
  // "not a regular file" (FIFOs, devices, sockets).
  static Result<SourceFile> open(const ResolvedPath& path);

  SourceFile(SourceFile&& other) noexcept;
  SourceFile& operator=(SourceFile&&) = delete;
  ~SourceFile();

  int fd() const { return fd_; }
  std::uint64_t size() const { return static_cast<std::uint64_t>(status_.st_size); }
  const struct stat& status() const { return status_; }
  const std::string& display() const { return display_; }

  // Up to `length` bytes from `offset` into `out`, fewer at the end of the file; false with
  // `error` (errno) set when a read fails.
  bool read_at(std::uint64_t offset, std::uint64_t length, SourceBytes& out, int& error) const;
  // The first `length` bytes (fewer in a shorter file).
  Result<SourceBytes> read_prefix(std::uint64_t length) const;
  // The whole file; a file larger than `limit` is refused before anything is allocated.
  Result<SourceBytes> read_all(std::uint64_t limit = kMaxSourceBytes) const;

  // "cannot read {display}: {reason}"
  std::string failure(std::string_view reason) const;

 private:
  SourceFile(int fd, const struct stat& status, std::string display);
  int fd_ = -1;
  struct stat status_ {};
  std::string display_;
};

// The whole of a source file, by the rules above.
Result<SourceBytes> read_source(const ResolvedPath& path, std::uint64_t limit = kMaxSourceBytes);

// "cannot read {display}: {reason}", the text every reading step answers.
std::string cannot_read(std::string_view display, std::string_view reason);

}  // namespace velmora
