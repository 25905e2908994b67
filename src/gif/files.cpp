#include "gif/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "imaging/file_io.h"

namespace velmora::gif {

bool read_whole_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = errno;
    return false;
  }
  out.clear();
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) out.reserve(static_cast<std::size_t>(status.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.insert(out.end(), buffer, buffer + n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

int write_new_file(const std::filesystem::path& path, imaging::ByteView bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  const bool wrote = imaging::write_all(fd, bytes, error);
  if (::close(fd) != 0 && wrote) error = errno;
  if (!wrote || error != 0) {
    ::unlink(path.c_str());
    return error;
  }
  return 0;
}

}  // namespace velmora::gif
