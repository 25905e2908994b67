#pragma once
// Catalog synchronisation: at most one remote check a day unless forced, conditional on the stored
// entity tag, the new manifest stored by rename, the metadata recorded, week-old unreferenced
// assets pruned. Server trouble answers "offlineFallback" with the catalog on disk.

#include <filesystem>
#include <functional>

#include "core/result.h"
#include "mockup/manager.h"
#include "mockup/manifest.h"

namespace velmora::mockup {

inline constexpr std::uint64_t kCatalogCheckIntervalMs = 86'400'000;
inline constexpr std::uint64_t kOrphanAssetMinAgeSecs = 604'800;

// `updated` is called with the event payload after a new manifest was stored.
Result<MockupSyncResponse> sync_catalog(const std::filesystem::path& dir, MockupManager& manager, bool force,
                                        const std::function<void(const MockupCatalogUpdated&)>& updated);

}  // namespace velmora::mockup
