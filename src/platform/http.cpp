#include "platform/http.h"

#include <curl/curl.h>

#include <mutex>

namespace velmora::platform {

namespace {

struct Transfer {
  const HttpOptions* options;
  CURL* curl;
  std::string body;
  bool started = false;
  bool too_large = false;
};

void start(Transfer& t) {
  if (t.started) return;
  t.started = true;
  if (!t.options->on_start) return;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.options->on_start(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
}

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* raw) {
  auto& t = *static_cast<Transfer*>(raw);
  const std::size_t n = size * count;
  if (t.body.size() + n > t.options->max_bytes) {
    t.too_large = true;
    return 0;
  }
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  t.body.append(data, n);
  // An error page is no download: it is neither reported nor kept.
  if (status < 200 || status >= 300) return n;
  start(t);
  if (t.options->on_chunk) t.options->on_chunk(n);
  return n;
}

}  // namespace

Result<std::string> http_get(const std::string& url, const HttpOptions& options) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return fail("cannot start an HTTP transfer");
  Transfer t{&options, curl, {}, false, false};
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 20'000L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Velmora/1.0.5");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK && status >= 200 && status < 300) start(t);
  curl_easy_cleanup(curl);
  if (t.too_large) return fail("the download from {} is larger than {} bytes", url, options.max_bytes);
  if (code != CURLE_OK) return fail("request to {} failed: {}", url, error[0] ? error : curl_easy_strerror(code));
  if (status < 200 || status >= 300) return fail("request to {} failed with HTTP status {}", url, status);
  return std::move(t.body);
}

}  // namespace velmora::platform
