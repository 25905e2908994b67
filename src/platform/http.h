#pragma once
// A small HTTP client (libcurl): GET into memory, redirects followed, TLS with the system's
// certificates and proxy settings, a whole-transfer time limit.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"

namespace velmora::platform {

struct HttpOptions {
  std::chrono::milliseconds timeout{60'000};
  // Called once before the first byte with the content length when the server sent one, then
  // with each chunk's length.
  std::function<void(std::optional<std::uint64_t> content_length)> on_start;
  std::function<void(std::size_t chunk_length)> on_chunk;
  std::size_t max_bytes = std::size_t{1} << 31;
};

// The body of a 2xx answer; any other status, a transport error or a time-out is an error text.
Result<std::string> http_get(const std::string& url, const HttpOptions& options = {});

}  // namespace velmora::platform
