/*
 * Runs GET requests over a libcurl easy handle and turns curl's callbacks into one head, body
 * chunks and an ending. Header lines fill a HeadState that starts afresh at each status line, so
 * interim answers and redirects are overwritten by what follows them. The first body bytes hand
 * over the head; a transfer without a body does so after it ends. The callbacks and the code after
 * the transfer share a Request on the stack of get, whose stopped flag takes precedence over
 * curl's result code.
 */
#include "platform/http_client.h"

#include "platform/curl_library.h"


#include <charconv>
#include <mutex>

#include "core/text.h"

namespace velmora::platform {

namespace {

const CurlLibrary& lib() { return curl_library(); }

constexpr long kMaxRedirects = 10;

bool starts_with_http(std::string_view line) { return line.starts_with("HTTP/"); }

std::string_view trim_line(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Takes the whole text or nothing: "12a", an empty string or a number past 64 bits gives no value,
// so a malformed length counts as absent.
std::optional<std::uint64_t> parse_u64(std::string_view s) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// What one request has seen of its responses' heads, redirects included.
struct HeadState {
  ResponseHead head;
  bool complete = false;  // the blank line after the current response's headers was seen
  bool location = false;  // the current response names another address (curl follows it)
  // Whether on_head was called for the current response; cleared with the rest at a new status
  // line.
  bool delivered = false;

  void start(std::string_view status_line) {
    *this = HeadState{};
    // "HTTP/1.1 206 Partial Content", "HTTP/2 200"
    auto space = status_line.find(' ');
    // In "HTTP/1.1 206 Partial Content" the text after the first space is cut at the next one,
    // leaving "206". Without a space or a readable number the status stays 0, which final_head
    // rejects.
    if (space != std::string_view::npos) {
      auto rest = status_line.substr(space + 1);
      auto code = rest.substr(0, rest.find(' '));
      long status = 0;
      std::from_chars(code.data(), code.data() + code.size(), status);
      head.status = status;
    }
  }

  void header(std::string_view line) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    // Header names ignore case, so "ETag" and "etag" match. A repeated length or range replaces
    // the earlier one, while the first ETag is kept.
    const std::string name = text::ascii_lower(trim_line(line.substr(0, colon)));
    const std::string_view value = trim_line(line.substr(colon + 1));
    if (name == "content-length") head.content_length = parse_u64(value);
    else if (name == "content-range") head.content_range = std::string(value);
    else if (name == "location") location = true;
    else if (name == "etag" && !head.etag) head.etag = std::string(value);
  }

  // A complete head that is the final answer, not an interim or a redirect being followed.
  bool final_head() const {
    if (!complete || head.status < 200) return false;
    // A 3xx without Location, as a 304 usually is, leads nowhere and counts as final.
    return !(head.status >= 300 && head.status < 400 && location);
  }
};

// State of one transfer, passed to the callbacks as their user pointer. It only points at the
// caller's handlers, so they must outlive the transfer.
struct Request {
  explicit Request(const HttpClient::Handlers& h) : handlers(&h) {}
  const HttpClient::Handlers* handlers;
  HeadState state;
  bool stopped = false;

  // Marks the head as delivered before calling out, so later chunks do not repeat it. on_head and
  // on_body must be set, as calling an empty std::function throws; only keep_going may be left
  // out.
  bool deliver_head() {
    state.delivered = true;
    if (!handlers->on_head(state.head)) stopped = true;
    return !stopped;
  }
};

// curl passes one whole header line per call, not NUL-terminated, hence the explicit length.
// Returning anything but n would abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  if (starts_with_http(line)) request->state.start(trim_line(line));
  else if (trim_line(line).empty()) request->state.complete = true;
  else request->state.header(line);
  return n;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  const std::size_t n = size * count;
  // The head goes out with the first chunk, which keeps it ahead of the body. The stopped flag
  // later tells a handler's refusal from a real write error, since curl reports both alike.
  if (!request->state.delivered && !request->deliver_head()) return CURL_WRITEFUNC_ERROR;
  if (!request->handlers->on_body(std::string_view(data, n))) {
    request->stopped = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// curl also calls this while no data moves, so a waiting transfer can be ended; a nonzero answer
// aborts it.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* request = static_cast<Request*>(user);
  if (request->handlers->keep_going && !request->handlers->keep_going()) {
    request->stopped = true;
    return 1;
  }
  return 0;
}

}  // namespace

// Owns the easy handle. curl keeps a pointer to the error buffer, so the buffer must stay at its
// address; living behind a unique_ptr, it does so even when the HttpClient is moved.
struct HttpClient::Impl {
  CURL* curl = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  ~Impl() {
    if (curl) lib().curl_easy_cleanup(curl);
  }
};

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defaulted here because unique_ptr needs the complete Impl to
// delete it. A moved-from client has no Impl and must not be used for get.
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

Result<HttpClient> HttpClient::create(const HttpClientOptions& options) {
  static std::once_flag global;
  static CURLcode global_status = CURLE_OK;
  // Checked before any other use of the table, whose pointers may be null when loading failed.
  if (!lib().loaded) return fail("cannot load libcurl.so.4");
  // Global set-up runs once per process, and its result is kept: after a failure each later create
  // fails the same way without another try.
  std::call_once(global, [] { global_status = lib().curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_status != CURLE_OK) return fail(lib().curl_easy_strerror(global_status));

  auto impl = std::make_unique<Impl>();
  impl->curl = lib().curl_easy_init();
  if (!impl->curl) return fail("cannot create a transfer handle");
  CURL* c = impl->curl;
  const long connect = static_cast<long>(options.connect_timeout.count());
  const long stall = static_cast<long>(options.stall_timeout.count());
  // These options stay on the handle for all its transfers; get sets only what differs per
  // request. The chain ends at the first refused option. The low-speed pair is the stall limit:
  // with the default, under 1 byte per second for 60 seconds fails the transfer. NOSIGNAL keeps
  // curl from using signals for time-outs, which threads would not tolerate, and NOPROGRESS must
  // be 0 or on_progress is never called.
  bool ok = lib().curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str()) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
            // Only web addresses, also after a redirect: never file:// or other schemes.
            lib().curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            // A proxy's own answer to CONNECT is not the server's response head.
            lib().curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stall) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 128L * 1024) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl->error) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &on_header) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_write) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress) == CURLE_OK &&
            lib().curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  if (ok && options.total_timeout)
    ok = lib().curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout->count())) == CURLE_OK;
  if (!ok) return fail("cannot configure the transfer handle");
  return HttpClient(std::move(impl));
}

HttpClient::Outcome HttpClient::get(const std::string& url, std::uint64_t range_from, const Handlers& handlers) {
  return get(url, range_from, handlers, {});
}

HttpClient::Outcome HttpClient::get(const std::string& url, std::uint64_t range_from, const Handlers& handlers,
                                    const std::vector<std::string>& headers) {
  // The handle carries the state of the running transfer, so a client serves one get at a time,
  // and handlers must not start another on it.
  CURL* c = impl_->curl;
  struct curl_slist* list = nullptr;
  for (const auto& line : headers) {
    // A line break inside a value would start a header (or a request) of the sender's choosing.
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      if (list) lib().curl_slist_free_all(list);
      return {Ending::NoResponse, "invalid header value"};
    }
    list = lib().curl_slist_append(list, line.c_str());
  }
  lib().curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  Request request(handlers);
  // 500 becomes "500-", which curl sends as "bytes=500-". For 0 the option is set to null,
  // clearing the range an earlier request left on the handle.
  const std::string range = range_from > 0 ? std::to_string(range_from) + "-" : std::string();
  lib().curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  lib().curl_easy_setopt(c, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
  lib().curl_easy_setopt(c, CURLOPT_HEADERDATA, &request);
  lib().curl_easy_setopt(c, CURLOPT_WRITEDATA, &request);
  lib().curl_easy_setopt(c, CURLOPT_XFERINFODATA, &request);
  // curl does not fill the buffer on every failure, so an old message could otherwise be reported
  // for this request.
  impl_->error[0] = '\0';

  const CURLcode rc = lib().curl_easy_perform(c);
  // Detached before the list is freed, because curl keeps the pointer and does not copy the list.
  lib().curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  if (list) lib().curl_slist_free_all(list);
  // A handler's stop makes curl return an error too, so the flag is asked before the code.
  if (request.stopped) return {Ending::Stopped, {}};
  if (rc == CURLE_OK) {
    // An empty body: the head has not been handed over yet.
    if (!request.state.delivered && !request.deliver_head()) return {Ending::Stopped, {}};
    return {Ending::Complete, {}};
  }
  std::string message = impl_->error[0] ? std::string(impl_->error) : std::string(lib().curl_easy_strerror(rc));
  if (request.state.delivered) return {Ending::BodyInterrupted, std::move(message)};
  if (request.state.final_head()) {
    // The head arrived, then the connection failed before any of the body.
    if (!request.deliver_head()) return {Ending::Stopped, {}};
    return {Ending::BodyInterrupted, std::move(message)};
  }
  // No final head was seen: the connection failed, or the chain of redirects broke off. An
  // eleventh redirect also ends here, its 3xx with Location not being final.
  return {Ending::NoResponse, std::move(message)};
}

}  // namespace velmora::platform
