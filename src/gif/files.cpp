/*
 * Reads a file into a caller's vector in 64 KiB steps until the end, reporting failure through
 * errno.
 */
#include "gif/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::gif {

bool read_whole_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = errno;
    return false;
  }
  out.clear();
  struct stat status {};
  // The size is only a hint to save reallocations; the loop reads until end of file whatever fstat
  // said.
  if (::fstat(fd, &status) == 0 && status.st_size > 0) out.reserve(static_cast<std::size_t>(status.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.insert(out.end(), buffer, buffer + n);
    } else if (n == 0) {
      // An interrupted read (EINTR) matches no branch and is simply tried again.
      break;
    } else if (errno != EINTR) {
      // Saved before close, which may overwrite errno. `out` keeps the bytes read so far.
      error = errno;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace velmora::gif
