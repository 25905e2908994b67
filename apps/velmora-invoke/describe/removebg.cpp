/*
 * Defines the descriptions of the background removal command and its cancel command.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "removebg/commands.h"

namespace velmora::removebg::commands {

VELMORA_DESCRIBE_COMMAND(remove_bg_images)
VELMORA_DESCRIBE_COMMAND(cancel_remove_bg)

}  // namespace velmora::removebg::commands
