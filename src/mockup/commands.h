#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::mockup::commands {

Result<OJson> mockup_get_catalog(Call& call);
Result<OJson> mockup_sync_catalog(Call& call);
Result<OJson> mockup_ensure_device_assets(Call& call);
Result<OJson> mockup_clear_cache(Call& call);
Result<OJson> mockup_open_cache_dir(Call& call);
Result<OJson> mockup_export(Call& call);
Result<OJson> mockup_copy(Call& call);

}  // namespace velmora::mockup::commands
