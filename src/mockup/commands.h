/*
 * The commands share one shape: the Call gives access to the app, a typed record holds the
 * arguments, and the Result carries either the value or the error.
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <cstddef>
#include <string>

#include "app/call.h"
#include "core/json_null.h"
#include "mockup/export.h"
#include "mockup/manifest.h"
#include "mockup/request.h"

namespace velmora::mockup::commands {

Result<MockupCatalog> mockup_get_catalog(Call& call, const NoArgs& args);
Result<MockupSyncResponse> mockup_sync_catalog(Call& call, const SyncArgs& args);
Result<MockupAssetPaths> mockup_ensure_device_assets(Call& call, const EnsureAssetsArgs& args);
Result<MockupCacheClearResult> mockup_clear_cache(Call& call, const ClearCacheArgs& args);
Result<std::string> mockup_open_cache_dir(Call& call, const NoArgs& args);
Result<MockupExportResult> mockup_export(Call& call, const ExportArgs& args);
// Success has no data to report, so the value is a null pointer.
Result<std::nullptr_t> mockup_copy(Call& call, const CopyArgs& args);

}  // namespace velmora::mockup::commands
