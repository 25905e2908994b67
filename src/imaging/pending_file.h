#pragma once
// A file being written that gets its name only once it is complete. Where the file system allows
// it the file is made unnamed (O_TMPFILE) and linked into place, so a process killed while
// writing leaves nothing behind; elsewhere a hidden, exclusively created sibling stands in and is
// removed on every failure the process survives.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "core/result.h"

namespace velmora::imaging {

// The answer of publish_replacing for a target that exists and is neither a regular file nor a
// link to one. Not an errno: the system has no code for it.
inline constexpr int kNotRegularFile = -1;

// The text of a publish answer: the system's text of an errno, "not a regular file" for
// kNotRegularFile.
std::string publish_error_text(int answer);

class PendingFile {
 public:
  // A new file in `dir` (which must exist); the error is the system's text.
  static Result<PendingFile> create(const std::filesystem::path& dir, mode_t mode = 0666);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();

  int fd() const { return fd_; }

  // Names the file `target` unless that name exists. Answers 0, EEXIST when the name is taken,
  // or another errno.
  int publish_exclusive(const std::filesystem::path& target);
  // Names the file `target`, replacing a regular file (or a link to one, which is replaced, not
  // followed) that is there. A FIFO, device or socket there is left alone (kNotRegularFile), as is
  // a folder (EISDIR). Answers 0, kNotRegularFile or an errno.
  int publish_replacing(const std::filesystem::path& target);
  // Closes the descriptor; false with `error` set when the close reports a failed write.
  bool close(int& error);

 private:
  PendingFile(int fd, std::filesystem::path dir, std::filesystem::path sibling)
      : fd_(fd), dir_(std::move(dir)), sibling_(std::move(sibling)) {}
  int link_to(const std::filesystem::path& target);
  int fd_ = -1;
  std::filesystem::path dir_;
  std::filesystem::path sibling_;  // empty for an unnamed file
  bool published_ = false;
};

}  // namespace velmora::imaging
