#pragma once
// The sources no reader may take whole or wait on: a directory, a FIFO without a writer, a
// character device and a sparse file over the read bound, each named like an image. And a
// guard that runs a step with a deadline, releasing the FIFO if the step waits on it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "core/source_file.h"

namespace velmora::test {

struct UnreadableSource {
  std::string label;
  std::string path;
  std::string reason;  // of "cannot read {path}: {reason}"
};

// Made inside `dir`; the over-size file holds `head` and then zeros to one byte past the bound.
inline std::vector<UnreadableSource> make_unreadable_sources(const std::filesystem::path& dir,
                                                             const std::vector<std::uint8_t>& head = {}) {
  const auto folder = dir / "folder.jpg", fifo = dir / "pipe.jpg", big = dir / "big.tif";
  std::filesystem::create_directories(folder);
  ::mkfifo(fifo.c_str(), 0600);
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (!head.empty()) (void)!::write(fd, head.data(), head.size());
    (void)!::ftruncate(fd, static_cast<off_t>(kMaxSourceBytes + 1));
    ::close(fd);
  }
  return {{"directory", folder.string(), "Is a directory"},
          {"FIFO", fifo.string(), "not a regular file"},
          {"device", "/dev/zero", "not a regular file"},
          {"over-size", big.string(), "the file is larger than 1 GiB"}};
}

// Runs `step`; false when it could return only once a FIFO in `fifos` got a writer. A read that
// blocks on a FIFO never returns without one, so the long wait is a guard against a hang, not a
// measure of speed; after it every FIFO gets a writer that leaves at once, so the test can end.
template <class T>
bool answers_without_a_writer(std::function<T()> step, T& out, const std::vector<std::string>& fifos) {
  auto future = std::async(std::launch::async, std::move(step));
  if (future.wait_for(std::chrono::seconds(60)) == std::future_status::ready) {
    out = future.get();
    return true;
  }
  for (const auto& path : fifos) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  out = future.get();
  return false;
}

}  // namespace velmora::test
