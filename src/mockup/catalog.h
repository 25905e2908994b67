#pragma once
// The device-frame catalog on disk: the device-frames folder, the manifest in effect (the stored
// one, else the built-in snapshot), the version filter, variant lookup, asset names and presence,
// the sync metadata and the pruning of unreferenced assets.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app_identity.h"
#include "core/result.h"
#include "mockup/manifest.h"

namespace velmora {
class App;
}

namespace velmora::mockup {

inline constexpr std::uint32_t kSupportedCatalogSchema = 1;
inline constexpr const char* kRunningAppVersion = VELMORA_APP_VERSION;
// The environment variable that moves the device-frame server, e.g. to a test server on 127.0.0.1.
inline constexpr const char* kMockupsUrlVariable = "VELMORA_MOCKUPS_URL";

// The device-frame server's base address: the build setting, or the environment override.
std::string mockups_server_url();

// "<data dir>/device-frames": "cannot resolve app data directory: {}".
Result<std::filesystem::path> resolve_device_frames_dir(const App& app);

struct EffectiveManifest {
  MockupManifest manifest;
  std::string source;  // "cached" or "snapshot"
};

Result<EffectiveManifest> load_effective_manifest(const std::filesystem::path& dir);
Result<MockupManifest> bundled_snapshot();

using VersionTriple = std::array<std::uint32_t, 3>;
std::optional<VersionTriple> parse_app_version(std::string_view text);
void retain_supported_devices(MockupManifest& manifest);

ManifestMeta load_manifest_meta(const std::filesystem::path& dir);
Status save_manifest_meta(const std::filesystem::path& dir, const ManifestMeta& meta);

Result<MockupCatalog> build_catalog_response(const std::filesystem::path& dir);

Result<std::pair<const MockupDeviceEntry*, const MockupVariantEntry*>> find_variant(const MockupManifest& manifest,
                                                                                    std::string_view device_id,
                                                                                    std::string_view variant_id);

Result<std::filesystem::path> safe_asset_path(const std::filesystem::path& assets_dir, const std::string& file);
bool asset_exists_valid(const std::filesystem::path& assets_dir, const AssetRef& asset);
std::uint64_t scan_cached_assets(const std::filesystem::path& assets_dir);

struct PruneResult {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};
// Deletes regular files of "assets" that no variant names, when at least min_age_secs old.
PruneResult prune_orphan_assets(const std::filesystem::path& dir, const MockupManifest& manifest,
                                std::uint64_t min_age_secs);

// Milliseconds since the Unix epoch (0 before it).
std::uint64_t now_unix_ms();

}  // namespace velmora::mockup
