#pragma once
// The partial file of a download, written through an 8 KiB buffer. Errors are the system's text.

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmora::models {

class PartFile {
 public:
  enum class Mode { Truncate, Append };
  static constexpr std::size_t kBufferSize = 8 * 1024;
  static constexpr std::size_t kWritebackStep = 8 * 1024 * 1024;

  static Result<PartFile> open(const std::filesystem::path& path, Mode mode);

  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&&) = delete;
  PartFile(const PartFile&) = delete;
  ~PartFile();

  Status write(std::string_view bytes);
  // Writes out the buffer and closes the file.
  Status finish();

 private:
  explicit PartFile(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }
  Status write_all(const char* data, std::size_t size);

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t unflushed_ = 0;  // written since writeback was last started
};

// Waits until the file's bytes are on disk.
Status make_durable(const std::filesystem::path& path);
// Waits until the names in a folder are on disk (a rename into it survives a crash); best effort.
void sync_directory(const std::filesystem::path& dir);

}  // namespace velmora::models
