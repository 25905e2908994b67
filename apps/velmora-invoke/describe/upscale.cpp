/*
 * Defines the descriptions of the upscale command and its cancel command.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "upscale/commands.h"

namespace velmora::upscale::commands {

VELMORA_DESCRIBE_COMMAND(upscale_images)
VELMORA_DESCRIBE_COMMAND(cancel_upscale)

}  // namespace velmora::upscale::commands
