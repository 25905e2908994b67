/*
 * Defines the descriptions of the mockup commands: catalog, device assets, cache, export and copy.
 * The macro only takes the bodies' addresses and does not run them.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "mockup/commands.h"

namespace velmora::mockup::commands {

VELMORA_DESCRIBE_COMMAND(mockup_get_catalog)
VELMORA_DESCRIBE_COMMAND(mockup_sync_catalog)
VELMORA_DESCRIBE_COMMAND(mockup_ensure_device_assets)
VELMORA_DESCRIBE_COMMAND(mockup_clear_cache)
VELMORA_DESCRIBE_COMMAND(mockup_open_cache_dir)
VELMORA_DESCRIBE_COMMAND(mockup_export)
VELMORA_DESCRIBE_COMMAND(mockup_copy)

}  // namespace velmora::mockup::commands
