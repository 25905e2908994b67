/*
 * Defines the descriptions of the stitch command and its clipboard counterpart.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "stitch/commands.h"

namespace velmora::stitch::commands {

VELMORA_DESCRIBE_COMMAND(stitch_images)
VELMORA_DESCRIBE_COMMAND(stitch_copy_clipboard)

}  // namespace velmora::stitch::commands
