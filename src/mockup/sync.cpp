/*
 * Brings the device catalog on disk up to date from the server and answers with what the disk then
 * holds. One call runs under the manager's lock: it reads the stored metadata, may stop at the
 * check interval, sends a conditional GET, parses the reply, swaps the manifest file in and
 * records the metadata. Failures to reach the server or use its reply become a fallback answer
 * with an error text, while a local disk failure while storing the manifest is returned as an
 * error.
 */
#include "mockup/sync.h"

#include <fstream>
#include <mutex>
#include <system_error>

#include "core/text.h"
#include "mockup/assets.h"
#include "mockup/catalog.h"
#include "platform/http_client.h"

namespace velmora::mockup {

namespace fs = std::filesystem;

// Linear search of the table: 404 gives "404 Not Found", while a code it lacks, such as 599, gives
// "599 <unknown status code>".
std::string status_text(long status) {
  static const std::pair<long, const char*> kPhrases[] = {
      {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {204, "No Content"}, {206, "Partial Content"},
      {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"},
      {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
      {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {407, "Proxy Authentication Required"},
      {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"},
      {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
      {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
      {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
      {424, "Failed Dependency"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
      {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"}, {500, "Internal Server Error"}, {501, "Not Implemented"},
      {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"},
      {508, "Loop Detected"}, {510, "Not Extended"}, {511, "Network Authentication Required"}};
  for (const auto& [code, phrase] : kPhrases)
    if (code == status) return fmt::format("{} {}", status, phrase);
  return fmt::format("{} <unknown status code>", status);
}

namespace {

// Visible ASCII, spaces and tabs only: anything else could not be sent back as a header.
bool header_safe(const std::string& value) {
  for (unsigned char c : value)
    if (!(c == '\t' || (c >= 0x20 && c < 0x7f))) return false;
  // An empty value passes too, so the code that sends the tag back tests for emptiness itself.
  return true;
}

// Rebuilds the catalog from `dir` on every call, so the answer describes the files as they are at
// that moment. Call it after a change to them, not before; it fails when the catalog cannot be
// built.
Result<MockupSyncResponse> answer(const fs::path& dir, std::string status, std::optional<std::string> error) {
  MockupSyncResponse out;
  out.catalog = TRY(build_catalog_response(dir));
  out.status = std::move(status);
  out.manifest_version = out.catalog.manifest.manifest_version;
  out.error = std::move(error);
  return out;
}

// Filled by the response handlers, which hold it by reference, and read once the request has
// ended.
struct Fetched {
  long status = 0;
  std::optional<std::string> etag;
  std::string body;
};

}  // namespace

Result<MockupSyncResponse> sync_catalog(const fs::path& dir, MockupManager& manager, bool force,
                                        const std::function<void(const MockupCatalogUpdated&)>& updated) {
  // Held to the end, request included. A second unforced caller that waited here reads the
  // metadata the first one saved and usually stops at the interval check.
  std::lock_guard hold(manager.sync_lock());
  ManifestMeta meta = load_manifest_meta(dir);
  const std::uint64_t now = now_unix_ms();
  if (!force && meta.last_checked_at_ms) {
    // A clock set back counts as zero elapsed instead of wrapping round to a huge unsigned number.
    // With a last check at 1,000 and now at 86,401,000, elapsed is exactly the interval, which is
    // not below it, so the request goes out.
    const std::uint64_t elapsed = now > *meta.last_checked_at_ms ? now - *meta.last_checked_at_ms : 0;
    if (elapsed < kCatalogCheckIntervalMs) return answer(dir, "skippedTtl", std::nullopt);
  }
  platform::HttpClientOptions options;
  options.user_agent = kUserAgent;
  options.connect_timeout = std::chrono::seconds(10);
  options.total_timeout = std::chrono::milliseconds(30'000);
  auto client = platform::HttpClient::create(options);
  if (!client) return answer(dir, "offlineFallback", fmt::format("cannot create HTTP client: {}", client.error()));

  std::vector<std::string> headers;
  std::error_code ec;
  // Without a manifest on disk the tag is withheld, since a 304 would then leave nothing to serve.
  // `force` skips only the interval, so a forced check can still end in "notModified".
  if (meta.etag && !meta.etag->empty() && fs::is_regular_file(dir / "manifest.json", ec))
    headers.push_back("If-None-Match: " + *meta.etag);
  Fetched fetched;
  platform::HttpClient::Handlers handlers;
  handlers.on_head = [&](const platform::ResponseHead& head) {
    fetched.status = head.status;
    if (head.etag && header_safe(*head.etag)) fetched.etag = head.etag;
    // A false return declines the body for anything but a 2xx, so error pages and the 304 are not
    // collected.
    return head.status >= 200 && head.status <= 299;
  };
  handlers.on_body = [&](std::string_view chunk) {
    fetched.body.append(chunk);
    return true;
  };
  const auto outcome = client->get(mockups_server_url() + "/device-frames/manifest.json", 0, handlers, headers);
  using Ending = platform::HttpClient::Ending;
  // The fallback answers leave the stored check time alone, so the next call tries the server
  // again without waiting out the interval.
  if (outcome.ending == Ending::NoResponse)
    return answer(dir, "offlineFallback", fmt::format("Network error while syncing device catalog: {}", outcome.error));
  // The status is judged before the ending, because a body declined by `on_head` need not end as
  // Complete.
  if (fetched.status == 304) {
    meta.last_checked_at_ms = now;
    (void)save_manifest_meta(dir, meta);
    return answer(dir, "notModified", std::nullopt);
  }
  if (fetched.status < 200 || fetched.status > 299)
    return answer(dir, "offlineFallback", fmt::format("Device catalog server returned HTTP {}", status_text(fetched.status)));
  if (outcome.ending != Ending::Complete)
    return answer(dir, "offlineFallback", fmt::format("Failed reading device catalog response: {}", outcome.error));

  // The repaired text is both parsed and written, so the file holds exactly what passed the checks
  // below.
  const std::string text = text::to_valid_utf8(fetched.body);
  auto manifest = parse_manifest(text);
  if (!manifest) return answer(dir, "offlineFallback", fmt::format("Invalid remote device catalog JSON: {}", manifest.error()));
  if (manifest->schema_version > kSupportedCatalogSchema)
    return answer(dir, "offlineFallback",
                  fmt::format("Remote device catalog schema v{} requires a newer Velmora version", manifest->schema_version));

  // From here on the reply is accepted, and failures are local ones returned as errors.
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create device-frames dir: {}", ec.message());
  const fs::path part = dir / "manifest.json.part";
  {
    // Truncation discards a part file left by an interrupted run, and the enclosing block closes
    // the stream before the rename.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush())
      return fail("cannot write manifest.json.part: {}", std::generic_category().message(errno));
  }
  fs::rename(part, dir / "manifest.json", ec);
  if (ec) return fail("cannot replace manifest.json: {}", ec.message());

  // Assigned even when the reply had no usable tag: keeping the old one would pair it with the new
  // manifest. Saving after the rename means a tag is not recorded for a manifest that failed to
  // land.
  meta.etag = fetched.etag;
  meta.last_checked_at_ms = now;
  meta.last_updated_at_ms = now;
  meta.manifest_version = manifest->manifest_version;
  (void)save_manifest_meta(dir, meta);
  // Runs only once the new manifest is in place, as that manifest decides which assets are still
  // referenced.
  prune_orphan_assets(dir, *manifest, kOrphanAssetMinAgeSecs);

  auto response = TRY(answer(dir, "updated", std::nullopt));
  const auto& m = response.catalog.manifest;
  // The callback may be empty. It runs with the sync lock still held, and its payload comes from
  // the catalog read back from disk.
  if (updated) updated({m.manifest_version, m.updated_at, m.devices.size()});
  return response;
}

}  // namespace velmora::mockup
