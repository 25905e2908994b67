/*
 * Decides which device-frame manifest is in force and reports how much of it is present on disk.
 * The stored manifest is used when it parses and its schema is supported, otherwise the built-in
 * one; either way, devices that need a newer app are dropped before the result is returned. The
 * catalog answer joins that manifest with the sync metadata and a check of the asset files, whose
 * names pass one filename rule before they become paths. No result is kept in memory, so a new
 * catalog request reads the disk again. Saving the metadata and pruning assets are the operations
 * that change the folder.
 */
#include "mockup/catalog.h"

#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "core/text.h"
#include "embedded/device_frames_snapshot.h"

#ifndef VELMORA_MOCKUPS_URL_DEFAULT
#define VELMORA_MOCKUPS_URL_DEFAULT "https://downloads.velmora.app"
#endif

namespace velmora::mockup {

namespace fs = std::filesystem;

namespace {

// Gives nullopt both when the file cannot be opened and when reading breaks off, so callers treat
// a missing file and an unreadable one alike.
std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

// Reads one version component: a single leading '+' is dropped and the rest must be digits, so
// "+5" gives 5 while "", "+" and "5a" give nullopt. A number too large for 32 bits, such as
// 4294967296, is rejected by from_chars instead of wrapping.
std::optional<std::uint32_t> parse_part(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  for (char c : part)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

std::string trim_ascii(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// An environment variable that is set but empty counts as unset. Trailing slashes are removed from
// whichever address wins, so the result does not end in '/'.
std::string mockups_server_url() {
  std::string url = VELMORA_MOCKUPS_URL_DEFAULT;
  if (const char* env = std::getenv(kMockupsUrlVariable); env && *env) url = env;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

Result<fs::path> resolve_device_frames_dir(const App& app) {
  auto data = app.dirs().data_dir();
  if (!data) return fail("cannot resolve app data directory: {}", data.error());
  return *data / "device-frames";
}

Result<MockupManifest> parse_manifest(std::string_view text) {
  auto doc = json::parse_document(text);
  if (!doc) return fail(std::move(doc).error());
  return json::read<MockupManifest>(*doc);
}

// The server address is substituted in the raw JSON text before parsing, so wherever the
// placeholder stands in the snapshot, the environment override reaches it too. The device list is
// returned unfiltered; load_effective_manifest applies the version filter.
Result<MockupManifest> bundled_snapshot() {
  std::string text(embedded::device_frames_snapshot());
  const std::string placeholder = "@VELMORA_MOCKUPS_URL@";
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
    text.replace(at, placeholder.size(), mockups_server_url());
  auto manifest = parse_manifest(text);
  if (!manifest) return fail("invalid bundled device-frames-snapshot.json: {}", manifest.error());
  return manifest;
}

// A stored manifest that is missing, unreadable, malformed or of a newer schema is passed over
// without an error, and the snapshot takes its place. The call therefore fails only when the
// snapshot itself cannot be parsed.
Result<EffectiveManifest> load_effective_manifest(const fs::path& dir) {
  if (auto text = read_text(dir / "manifest.json")) {
    if (auto manifest = parse_manifest(*text); manifest && manifest->schema_version <= kSupportedCatalogSchema) {
      retain_supported_devices(*manifest);
      return EffectiveManifest{std::move(*manifest), "cached"};
    }
  }
  auto snapshot = TRY(bundled_snapshot());
  retain_supported_devices(snapshot);
  return EffectiveManifest{std::move(snapshot), "snapshot"};
}

// Accepts two or three numeric components and fills a missing third with 0. For example,
// "v1.4-beta.2" loses the 'v', is cut at the first '-' to "1.4" and yields {1, 4, 0}. "2" has too
// few parts and "1..3" has an empty one, so both give nullopt.
std::optional<VersionTriple> parse_app_version(std::string_view text) {
  std::string_view s = text::trim_unicode(text);
  while (!s.empty() && s.front() == 'v') s.remove_prefix(1);
  s = s.substr(0, s.find('-'));
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos || parts.size() == 3) break;
    start = dot + 1;
  }
  if (parts.size() < 2) return std::nullopt;
  VersionTriple out{0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto value = parse_part(parts[i]);
    if (!value) return std::nullopt;
    out[i] = *value;
  }
  return out;
}

void retain_supported_devices(MockupManifest& manifest) {
  const auto running = parse_app_version(kRunningAppVersion);
  std::erase_if(manifest.devices, [&](const MockupDeviceEntry& device) {
    if (!device.min_app_version || !running) return false;
    const auto needed = parse_app_version(*device.min_app_version);
    return needed && *running < *needed;
  });
}

// The metadata is optional: a missing, malformed or mismatching file yields default values, not an
// error, so the catalog can still be built.
ManifestMeta load_manifest_meta(const fs::path& dir) {
  auto text = read_text(dir / "manifest.meta.json");
  if (!text) return {};
  auto doc = json::parse_document(*text);
  if (!doc) return {};
  auto meta = json::read<ManifestMeta>(*doc);
  return meta ? *meta : ManifestMeta{};
}

// Writes to a ".part" file beside the target and renames it over the old one, so a failed write
// leaves the previous metadata in place.
Status save_manifest_meta(const fs::path& dir, const ManifestMeta& meta) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create device-frames dir: {}", ec.message());
  const std::string text = json::write(meta).dump(2);
  const fs::path part = dir / "manifest.meta.json.part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush())
      return fail("cannot write manifest meta: {}", std::generic_category().message(errno));
  }
  fs::rename(part, dir / "manifest.meta.json", ec);
  if (ec) return fail("cannot save manifest meta: {}", ec.message());
  return {};
}

// The returned pointers refer into the caller's manifest, so they hold only while it lives and its
// device and variant lists stay unchanged. The first device with a matching id settles the search,
// even if the variant is not among its own.
Result<std::pair<const MockupDeviceEntry*, const MockupVariantEntry*>> find_variant(const MockupManifest& manifest,
                                                                                    std::string_view device_id,
                                                                                    std::string_view variant_id) {
  for (const auto& device : manifest.devices) {
    if (device.id != device_id) continue;
    for (const auto& variant : device.variants)
      if (variant.id == variant_id) return std::pair{&device, &variant};
    return fail("Unknown variant '{}' for device '{}'", variant_id, device_id);
  }
  return fail("Unknown device id: {}", device_id);
}

// The trimmed name must end in lower-case ".webp" and contain no '/' or NUL byte, which makes the
// result a direct child of assets_dir. " a.webp " becomes "a.webp", while "x/a.webp" is refused.
Result<fs::path> safe_asset_path(const fs::path& assets_dir, const std::string& file) {
  const std::string name = trim_ascii(file);
  const bool plain = name.ends_with(".webp") && name.find('/') == std::string::npos && name != "." &&
                     name != ".." && name.find('\0') == std::string::npos;
  if (!plain) return fail("invalid device frame asset filename: {}", file);
  return assets_dir / name;
}

// Presence means a regular, non-empty file of exactly the size the manifest gives; the content is
// not read. A truncated file therefore counts as absent.
bool asset_exists_valid(const fs::path& assets_dir, const AssetRef& asset) {
  auto path = safe_asset_path(assets_dir, asset.file);
  if (!path) return false;
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  return size != 0 && size == asset.size_bytes;
}

// Adds up the regular files directly in the folder, whether or not the manifest names them. lstat
// keeps symbolic links out of the sum, and a folder that cannot be opened gives 0.
std::uint64_t scan_cached_assets(const fs::path& assets_dir) {
  std::error_code ec;
  std::uint64_t total = 0;
  for (fs::directory_iterator it(assets_dir, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    total += static_cast<std::uint64_t>(st.st_size);
  }
  return total;
}

Result<MockupCatalog> build_catalog_response(const fs::path& dir) {
  auto effective = TRY(load_effective_manifest(dir));
  const ManifestMeta meta = load_manifest_meta(dir);
  const fs::path assets = dir / "assets";
  MockupCatalog catalog;
  for (const auto& device : effective.manifest.devices) {
    for (const auto& variant : device.variants) {
      const std::string key = device.id + "/" + variant.id;
      // A variant counts as cached only with both frame and mask present; its thumbnail is tracked
      // separately, so a key can be in either list, both or neither.
      if (asset_exists_valid(assets, variant.frame) && asset_exists_valid(assets, variant.mask))
        catalog.cached_variant_keys.push_back(key);
      if (asset_exists_valid(assets, variant.thumb)) catalog.cached_thumb_keys.push_back(key);
    }
  }
  // The manifest is moved out only after the loop above has finished reading its devices.
  catalog.manifest = std::move(effective.manifest);
  catalog.source = std::move(effective.source);
  catalog.last_checked_at_ms = meta.last_checked_at_ms;
  catalog.last_updated_at_ms = meta.last_updated_at_ms;
  catalog.cache_bytes = scan_cached_assets(assets);
  catalog.cache_dir = text::to_valid_utf8(dir.string());
  return catalog;
}

PruneResult prune_orphan_assets(const fs::path& dir, const MockupManifest& manifest, std::uint64_t min_age_secs) {
  std::set<std::string> referenced;
  for (const auto& device : manifest.devices)
    for (const auto& variant : device.variants)
      for (const AssetRef* ref : {&variant.frame, &variant.mask, &variant.thumb}) referenced.insert(ref->file);
  PruneResult result;
  std::error_code ec;
  const auto now = std::chrono::system_clock::now();
  for (fs::directory_iterator it(dir / "assets", ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::string name = it->path().filename().string();
    // A name that is not valid UTF-8 is left in place, as is one the manifest refers to.
    if (!text::is_valid_utf8(name) || referenced.contains(name)) continue;
    if (min_age_secs > 0) {
      const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
      // A modification time in the future counts as age 0, so such a file stays whenever a minimum
      // age is set. With min_age_secs at 60, a file 30 seconds old is kept; with 0, age is not
      // checked at all.
      const auto age = now > modified ? std::chrono::duration_cast<std::chrono::seconds>(now - modified).count() : 0;
      if (static_cast<std::uint64_t>(age) < min_age_secs) continue;
    }
    std::error_code removed;
    // Only a removal that succeeded is counted; a file that cannot be deleted is skipped and the
    // sweep goes on.
    if (fs::remove(it->path(), removed) && !removed) {
      ++result.files;
      result.bytes += static_cast<std::uint64_t>(st.st_size);
    }
  }
  return result;
}

std::uint64_t now_unix_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace velmora::mockup
