/*
 * Converts both ways between local paths and file: URIs. The list reader trims and filters each
 * line, drops scheme, host, query and fragment, and only then decodes; a line that fails a step is
 * skipped without affecting the others.
 */
#include "platform/uri_list.h"

#include <optional>

#include "core/text.h"

namespace velmora::platform {

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must be present and valid; "%4" or "%zz" rejects the whole path.
    if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return std::nullopt;
    out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
    i += 2;
  }
  // An encoded "%00" would cut the path short in C calls.
  if (out.find('\0') != std::string::npos) return std::nullopt;
  return out;
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view list) {
  std::vector<std::string> paths;
  while (!list.empty()) {
    const auto end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (text::ascii_lower(line.substr(0, 5)) != "file:") continue;
    line.remove_prefix(5);
    if (line.starts_with("//")) {
      line.remove_prefix(2);
      const auto slash = line.find('/');
      if (slash == std::string_view::npos) continue;
      const std::string host = text::ascii_lower(line.substr(0, slash));
      if (!host.empty() && host != "localhost") continue;
      line.remove_prefix(slash);
    }
    // Cut before decoding, so an encoded %23 or %3F stays part of the file name.
    line = line.substr(0, line.find_first_of("?#"));
    if (!line.starts_with('/')) continue;
    if (auto path = decode(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

std::string file_uri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Unsigned, so that bytes from 0x80 up still index kHex within 0 to 15: 0xC3 becomes "%C3".
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

}  // namespace velmora::platform
