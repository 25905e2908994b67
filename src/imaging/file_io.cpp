/*
 * Repeats the system write until the span is used up, advancing past short writes and retrying
 * interrupted ones; an empty span succeeds without a call.
 */
#include "imaging/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace velmora::imaging {

bool write_all(int fd, ByteView bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace velmora::imaging
