#pragma once
// Device assets: one file made present (download into ".part" under the file's lock with a running
// SHA-256, verified, then renamed), the three files of a variant, the asset preparation of an
// export, and the clearing of the cache.

#include <filesystem>
#include <string>
#include <vector>

#include "app_identity.h"
#include "core/result.h"
#include "mockup/catalog.h"
#include "mockup/manager.h"
#include "mockup/render.h"

namespace velmora::mockup {

inline constexpr const char* kUserAgent = VELMORA_APP_NAME "/" VELMORA_APP_VERSION;

struct MockupAssetResult {
  std::filesystem::path path;
  bool cached = false;
};

Result<MockupAssetResult> download_device_asset(const std::filesystem::path& assets_dir, const std::string& base_url,
                                                const AssetRef& asset, MockupManager& manager);

Result<MockupAssetPaths> download_missing_assets(const std::filesystem::path& frames_dir, MockupManager& manager,
                                                 const std::string& device_id, const std::string& variant_id,
                                                 bool thumb_only);

Result<ResolvedAssets> ensure_slot_assets(const std::filesystem::path& frames_dir, MockupManager& manager,
                                          const std::vector<MockupDeviceSelection>& selections);

Result<MockupCacheClearResult> clear_cache(const std::filesystem::path& frames_dir, MockupManager& manager,
                                           bool unused_only);

// "404 Not Found"; a code without a standard phrase: "599 <unknown status code>".
std::string status_text(long status);

}  // namespace velmora::mockup
