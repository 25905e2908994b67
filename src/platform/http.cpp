/*
 * Fetches one address into memory, with a fresh HttpClient for each call. The head handler records
 * the status, which decides whether the body handler keeps or drops what follows, and the size
 * limit ends the transfer from inside that body handler. Captured locals carry the findings out,
 * so success is judged only after the transfer has returned.
 */
#include "platform/http.h"

#include "app_identity.h"

#include "platform/http_client.h"

namespace velmora::platform {

Result<std::string> http_get(const std::string& url, const HttpOptions& options) {
  auto client = HttpClient::create({.user_agent = VELMORA_APP_NAME "/" VELMORA_APP_VERSION, .total_timeout = options.timeout});
  if (!client) return fail("request to {} failed: {}", url, client.error());
  long status = 0;
  bool too_large = false;
  std::string body;
  const auto ok = [&] { return status >= 200 && status < 300; };
  HttpClient::Handlers handlers;
  handlers.on_head = [&](const ResponseHead& head) {
    status = head.status;
    if (ok() && options.on_start) options.on_start(head.content_length);
    return true;
  };
  handlers.on_body = [&](std::string_view chunk) {
    if (!ok()) return true;  // an error page is no download: neither reported nor kept
    if (body.size() + chunk.size() > options.max_bytes) {
      too_large = true;
      return false;
    }
    body.append(chunk);
    if (options.on_chunk) options.on_chunk(chunk.size());
    return true;
  };
  const auto outcome = client->get(url, 0, handlers);
  // Asked before the ending: a stop for size ends as Stopped, which the next check lets through,
  // and the 2xx test would then accept a cut body.
  if (too_large) return fail("the download from {} is larger than {} bytes", url, options.max_bytes);
  if (outcome.ending == HttpClient::Ending::NoResponse || outcome.ending == HttpClient::Ending::BodyInterrupted)
    return fail("request to {} failed: {}", url, outcome.error);
  if (!ok()) return fail("request to {} failed with HTTP status {}", url, status);
  return body;
}

}  // namespace velmora::platform
