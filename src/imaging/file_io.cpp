#include "imaging/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace velmora::imaging {

std::vector<std::string_view> path_components(const std::string& s) {
  std::vector<std::string_view> out;
  if (!s.empty() && s.front() == '/') out.emplace_back("/");
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t end = std::min(s.find('/', at), s.size());
    const std::string_view part(s.data() + at, end - at);
    if (!part.empty() && !(part == "." && !out.empty())) out.push_back(part);
    at = end + 1;
  }
  return out;
}

std::optional<std::string> file_name_of(const std::filesystem::path& p) {
  const auto parts = path_components(p.native());
  if (parts.empty()) return std::nullopt;
  const std::string_view last = parts.back();
  if (last == "/" || last == "." || last == "..") return std::nullopt;
  return std::string(last);
}

std::optional<std::string_view> extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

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

bool read_at(int fd, std::uint64_t offset, std::uint64_t limit, Bytes& out, int& error) {
  out.resize(static_cast<std::size_t>(limit));
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

}  // namespace velmora::imaging
