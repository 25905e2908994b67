#include "mockup/commands.h"

#include "app/app.h"

namespace velmora::mockup::commands {

Result<OJson> mockup_get_catalog(Call& call) { return unavailable(call); }

Result<OJson> mockup_sync_catalog(Call& call) { return unavailable(call); }

Result<OJson> mockup_ensure_device_assets(Call& call) { return unavailable(call); }

Result<OJson> mockup_clear_cache(Call& call) { return unavailable(call); }

Result<OJson> mockup_open_cache_dir(Call& call) { return unavailable(call); }

Result<OJson> mockup_export(Call& call) { return unavailable(call); }

Result<OJson> mockup_copy(Call& call) { return unavailable(call); }

}  // namespace velmora::mockup::commands
