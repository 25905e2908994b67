/*
 * Makes mockup device files available on disk and clears them again. Export preparation reduces
 * the selections to distinct device variants, has the files of each fetched, and collects their
 * paths. Every download goes through one function that checks the disk, takes the file's lock and
 * checks again before any transfer starts. Data is hashed as it is written to a temporary file,
 * which takes the final name only after the transfer and the hash check succeed. The manager
 * passed through these calls supplies the locks, so callers must share one for the locking to
 * work.
 */
#include "mockup/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <set>
#include <system_error>

#include "core/text.h"
#include "platform/crypto_library.h"
#include "platform/http_client.h"

namespace velmora::mockup {

namespace fs = std::filesystem;

namespace {

// The casts matter because std::isspace is undefined for negative char values, which bytes of
// UTF-8 text can be.
std::string lowered_trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return text::ascii_lower(s);
}

// The high half of each byte comes first, so 0xAF becomes "af".
std::string hex_lower(const unsigned char* bytes, unsigned length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) out += kDigits[bytes[i] >> 4], out += kDigits[bytes[i] & 15];
  return out;
}

// Made only once crypto_library() is loaded.
struct Digest {
  // Must stay declared before ctx, whose initialiser already uses it; members are built in
  // declaration order.
  const platform::CryptoLibrary& crypto = platform::crypto_library();
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx{crypto.EVP_MD_CTX_new(), crypto.EVP_MD_CTX_free};
  Digest() { crypto.EVP_DigestInit_ex(ctx.get(), crypto.EVP_sha256(), nullptr); }
  void update(std::string_view chunk) { crypto.EVP_DigestUpdate(ctx.get(), chunk.data(), chunk.size()); }
  // Ends the digest, so call it once and after the last update.
  std::string finish() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    crypto.EVP_DigestFinal_ex(ctx.get(), out, &length);
    return hex_lower(out, length);
  }
};

// The transfer of one asset into its ".part" file; the lock of the file is held by the caller.
Result<MockupAssetResult> fetch_asset(const fs::path& assets_dir, const fs::path& final_path, const std::string& url,
                                      const AssetRef& asset) {
  std::error_code ec;
  fs::create_directories(assets_dir, ec);
  if (ec) return fail("cannot create device-frames assets dir: {}", ec.message());
  platform::HttpClientOptions options;
  options.user_agent = kUserAgent;
  options.connect_timeout = std::chrono::seconds(10);
  options.total_timeout = std::chrono::milliseconds(30'000);
  auto client = platform::HttpClient::create(options);
  if (!client) return fail("cannot create HTTP client: {}", client.error());

  // Lies in the same directory as the final file, so the rename at the end does not cross file
  // systems.
  const fs::path part = assets_dir / (asset.file + ".part");
  // Status 0 and fd -1 mean that no response head came and no file was opened; the checks after
  // the transfer rely on both.
  long status = 0;
  int fd = -1;
  std::optional<std::string> failure;
  if (!platform::crypto_library().loaded) return fail("cannot load libcrypto.so.3");
  Digest digest;
  platform::HttpClient::Handlers handlers;
  handlers.on_head = [&](const platform::ResponseHead& head) {
    status = head.status;
    // Turning down the response here, before the file is opened, keeps an error page from being
    // written to disk.
    if (status < 200 || status > 299) return false;
    // O_TRUNC drops whatever an earlier, broken attempt left behind, so the file and the digest
    // both start from nothing.
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) failure = fmt::format("cannot create {}: {}", part.string(), std::strerror(errno));
    return fd >= 0;
  };
  handlers.on_body = [&](std::string_view chunk) {
    digest.update(chunk);
    // A write may take only part of the chunk: if 10,000 of 16,384 bytes are accepted, the next
    // call starts at 10,000 with 6,384 left. An interrupted call is repeated unchanged.
    for (std::size_t done = 0; done < chunk.size();) {
      const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure = fmt::format("Failed writing {}: {}", part.string(), std::strerror(n < 0 ? errno : EIO));
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  };
  const auto outcome = client->get(url, 0, handlers);
  // The number is kept after closing, since fd >= 0 later tells whether this call created a file
  // to discard.
  if (fd >= 0) ::close(fd);
  auto discard = [&](std::string message) -> Result<MockupAssetResult> {
    std::error_code ignored;
    fs::remove(part, ignored);
    return fail(std::move(message));
  };
  using Ending = platform::HttpClient::Ending;
  // Local file errors come first: the handler stopped the transfer itself, so the outcome would
  // otherwise be reported as a network problem.
  if (failure) return fd >= 0 ? discard(*failure) : fail(*failure);
  if (outcome.ending == Ending::NoResponse)
    return fail("Failed downloading device asset {}: {}", asset.file, outcome.error);
  if (status < 200 || status > 299)
    return fail("Failed downloading device asset {} (HTTP {})", asset.file, status_text(status));
  // The head was accepted but the body is incomplete, so the partial file is removed.
  if (outcome.ending != Ending::Complete)
    return discard(fmt::format("Network interrupted while downloading {}: {}", asset.file, outcome.error));
  const std::string computed = digest.finish();
  // Brought to the form that hex_lower produces, so " AB12 " compares as "ab12". If nothing is
  // left after trimming, no comparison is made.
  const std::string expected = lowered_trimmed(asset.sha256);
  if (!expected.empty() && expected != computed)
    return discard(
        fmt::format("SHA-256 verification failed for {} (expected {}, got {})", asset.file, expected, computed));
  // Readers of the final path see the file only once it is complete, because the rename puts it
  // there in one step.
  fs::rename(part, final_path, ec);
  if (ec) return discard(fmt::format("cannot save device asset {}: {}", final_path.string(), ec.message()));
  return MockupAssetResult{final_path, false};
}

// Reports a file that is already there and starts no download.
std::optional<std::string> present_path(const fs::path& assets_dir, const AssetRef& asset) {
  if (!asset_exists_valid(assets_dir, asset)) return std::nullopt;
  return text::to_valid_utf8(safe_asset_path(assets_dir, asset.file)->string());
}

}  // namespace

// The first check answers without locking when the file is present. Locks are per file name, so
// different assets do not wait for each other.
Result<MockupAssetResult> download_device_asset(const fs::path& assets_dir, const std::string& base_url,
                                                const AssetRef& asset, MockupManager& manager) {
  const fs::path final_path = TRY(safe_asset_path(assets_dir, asset.file));
  if (asset_exists_valid(assets_dir, asset)) return MockupAssetResult{final_path, true};
  const auto lock = manager.asset_lock(asset.file);
  std::lock_guard guard(*lock);
  // Another caller may have finished the same file while this one waited.
  if (asset_exists_valid(assets_dir, asset)) return MockupAssetResult{final_path, true};
  // Trailing slashes go so that exactly one separates base and file name.
  std::string base = base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return fetch_asset(assets_dir, final_path, base + "/" + asset.file, asset);
}

Result<MockupAssetPaths> download_missing_assets(const fs::path& frames_dir, MockupManager& manager,
                                                 const std::string& device_id, const std::string& variant_id,
                                                 bool thumb_only) {
  const auto effective = TRY(load_effective_manifest(frames_dir));
  const auto [device, variant] = TRY(find_variant(effective.manifest, device_id, variant_id));
  const fs::path assets = frames_dir / "assets";
  const std::string& base = effective.manifest.assets_base_url;
  MockupAssetPaths out{device_id, variant_id};
  auto text_of = [](const MockupAssetResult& r) { return text::to_valid_utf8(r.path.string()); };
  // Only the thumbnail is fetched here. Frame and mask paths are filled in if those files already
  // exist, and cached speaks for the thumbnail alone.
  if (thumb_only) {
    const auto thumb = TRY(download_device_asset(assets, base, variant->thumb, manager));
    out.frame_path = present_path(assets, variant->frame);
    out.mask_path = present_path(assets, variant->mask);
    out.thumb_path = text_of(thumb);
    out.cached = thumb.cached;
    return out;
  }
  // The three files download side by side; each waits only for its own lock.
  std::vector<std::future<Result<MockupAssetResult>>> jobs;
  // The pointer is captured by value because the loop variable changes; the other captures are
  // references, which stay valid since all jobs are waited for below.
  for (const AssetRef* ref : {&variant->frame, &variant->mask, &variant->thumb})
    jobs.push_back(
        std::async(std::launch::async, [&, ref] { return download_device_asset(assets, base, *ref, manager); }));
  // All results are collected before any is judged, so a failure does not leave while other jobs
  // run. If several fail, the first in the order frame, mask, thumbnail is returned.
  std::vector<Result<MockupAssetResult>> results;
  for (auto& job : jobs) results.push_back(job.get());
  for (auto& r : results)
    if (!r) return fail(std::move(r).error());
  out.frame_path = text_of(*results[0]);
  out.mask_path = text_of(*results[1]);
  out.thumb_path = text_of(*results[2]);
  out.cached = results[0]->cached && results[1]->cached && results[2]->cached;
  return out;
}

Result<ResolvedAssets> ensure_slot_assets(const fs::path& frames_dir, MockupManager& manager,
                                          const std::vector<MockupDeviceSelection>& selections) {
  // The set removes duplicates, so two slots with the same device and variant are prepared once.
  // Selections other than raster devices need no files.
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto& s : selections)
    if (const auto* raster = std::get_if<RasterDevice>(&s)) pairs.insert({raster->device_id, raster->variant_id});
  ResolvedAssets resolved;
  // Without raster devices the manifest is not even loaded, so its errors cannot affect such an
  // export.
  if (pairs.empty()) return resolved;
  const auto effective = TRY(load_effective_manifest(frames_dir));
  for (const auto& [device_id, variant_id] : pairs) {
    const auto [device, variant] = TRY(find_variant(effective.manifest, device_id, variant_id));
    const auto paths = TRY(download_missing_assets(frames_dir, manager, device_id, variant_id, false));
    if (!paths.frame_path) return fail("missing cached frame for {}/{}", device_id, variant_id);
    if (!paths.mask_path) return fail("missing cached mask for {}/{}", device_id, variant_id);
    resolved[{device_id, variant_id}] = {*paths.frame_path, *paths.mask_path, *variant};
  }
  return resolved;
}

// With unused_only the choice of files is left to the pruning against the manifest; otherwise
// every regular file directly in the folder goes, after the decoded cache.
Result<MockupCacheClearResult> clear_cache(const fs::path& frames_dir, MockupManager& manager, bool unused_only) {
  const fs::path assets = frames_dir / "assets";
  MockupCacheClearResult result;
  if (unused_only) {
    const auto effective = TRY(load_effective_manifest(frames_dir));
    const auto pruned = prune_orphan_assets(frames_dir, effective.manifest, 0);
    result.freed_bytes = pruned.bytes;
    result.removed_files = pruned.files;
  } else {
    manager.clear_decoded_cache();
    std::error_code ec;
    // A folder that cannot be opened sets ec, which skips the loop and leaves the totals at zero.
    for (fs::directory_iterator it(assets, ec), end; !ec && it != end; it.increment(ec)) {
      struct stat st {};
      // lstat does not follow links, so links and subfolders are skipped. The size is read now
      // because it is gone after removal.
      if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      std::error_code removed;
      // Counts a file only if this call really deleted it.
      if (fs::remove(it->path(), removed) && !removed) {
        result.freed_bytes += static_cast<std::uint64_t>(st.st_size);
        ++result.removed_files;
      }
    }
  }
  result.remaining_bytes = scan_cached_assets(assets);
  return result;
}

}  // namespace velmora::mockup
