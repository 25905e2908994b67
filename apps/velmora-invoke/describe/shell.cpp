/*
 * Defines the descriptions of the general application commands, drawn from the shell and imaging
 * headers together because the bodies share the namespace velmora::commands.
 */
#include "app/imaging_commands.h"
#include "app/shell_commands.h"
#include "apps/velmora-invoke/describe/description.h"

namespace velmora::commands {

VELMORA_DESCRIBE_COMMAND(app_info)
VELMORA_DESCRIBE_COMMAND(file_meta)
VELMORA_DESCRIBE_COMMAND(copy_image)
VELMORA_DESCRIBE_COMMAND(reveal_in_finder)
VELMORA_DESCRIBE_COMMAND(open_external_url)
VELMORA_DESCRIBE_COMMAND(set_window_theme)
VELMORA_DESCRIBE_COMMAND(probe_images)
VELMORA_DESCRIBE_COMMAND(get_thumbnail)

}  // namespace velmora::commands
