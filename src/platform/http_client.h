#pragma once
// The HTTP client (libcurl) every transfer of the system goes through: GET requests with an
// optional open-ended range, the response head handed over before any of its body, the body
// streamed in chunks, and the caller able to stop the transfer from each of its handlers, also
// while the connection waits for data. Only http and https, also after redirects.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmora::platform {

struct ResponseHead {
  long status = 0;
  std::optional<std::uint64_t> content_length;
  std::optional<std::string> content_range;
  // The first ETag header, as sent (without the line's CR LF).
  std::optional<std::string> etag;
};

struct HttpClientOptions {
  std::string user_agent;
  std::chrono::seconds connect_timeout{20};
  // A transfer that receives nothing for this long fails like a dropped connection.
  std::chrono::seconds stall_timeout{60};
  // A limit on the whole transfer, when the caller wants one.
  std::optional<std::chrono::milliseconds> total_timeout{};
};

class HttpClient {
 public:
  // The client library's message on failure.
  static Result<HttpClient> create(const HttpClientOptions& options);

  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  struct Handlers {
    // The final response's head (redirects are followed), once, before its body: false stops.
    std::function<bool(const ResponseHead&)> on_head;
    // One chunk of the body: false stops.
    std::function<bool(std::string_view)> on_body;
    // Asked now and then while the transfer runs or waits: false stops.
    std::function<bool()> keep_going;
  };

  enum class Ending {
    Complete,         // the whole body arrived
    Stopped,          // a handler said stop
    NoResponse,       // failed before a complete response head
    BodyInterrupted,  // failed after the head was handed over
  };
  struct Outcome {
    Ending ending = Ending::Complete;
    std::string error;  // the client's message for NoResponse and BodyInterrupted
  };

  // GET url; with range_from above 0 the request asks for "bytes={range_from}-".
  Outcome get(const std::string& url, std::uint64_t range_from, const Handlers& handlers);
  // The same with extra request header lines ("Name: value"). A line holding CR, LF or NUL is
  // never sent: the request fails as NoResponse with "invalid header value".
  Outcome get(const std::string& url, std::uint64_t range_from, const Handlers& handlers,
              const std::vector<std::string>& headers);

 private:
  struct Impl;
  explicit HttpClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::platform
