#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"
#include "mockup/request.h"

namespace velmora::mockup::commands {

Result<OJson> mockup_get_catalog(Call& call, const NoArgs& args);
Result<OJson> mockup_sync_catalog(Call& call, const SyncArgs& args);
Result<OJson> mockup_ensure_device_assets(Call& call, const EnsureAssetsArgs& args);
Result<OJson> mockup_clear_cache(Call& call, const ClearCacheArgs& args);
Result<OJson> mockup_open_cache_dir(Call& call, const NoArgs& args);
Result<OJson> mockup_export(Call& call, const ExportArgs& args);
Result<OJson> mockup_copy(Call& call, const CopyArgs& args);

}  // namespace velmora::mockup::commands
