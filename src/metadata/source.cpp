/*
 * Reads a whole regular file into memory and turns any system error into a message naming the
 * path.
 */
#include "metadata/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "imaging/file_io.h"

namespace velmora::metadata {

Result<Bytes> read_source_file(const std::string& path) {
  // Used in messages only; the open below takes the path's original bytes.
  const std::string shown = text::to_valid_utf8(path);
  // Non-blocking open: a FIFO named as a source cannot hold the worker.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail("cannot read {}: {}", shown, std::strerror(errno));
  struct stat st {};
  // Collects the errno value of whichever step fails, so the descriptor is closed in one place and
  // close cannot disturb the reason.
  int error = 0;
  Bytes bytes;
  if (::fstat(fd, &st) != 0) error = errno;
  else if (S_ISDIR(st.st_mode)) error = EISDIR;
  else if (!S_ISREG(st.st_mode)) error = EINVAL;
  else imaging::read_at(fd, 0, static_cast<std::uint64_t>(st.st_size), bytes, error);
  ::close(fd);
  if (error == EINVAL) return fail("cannot read {}: not a regular file", shown);
  if (error) return fail("cannot read {}: {}", shown, std::strerror(error));
  return bytes;
}

}  // namespace velmora::metadata
