/*
 * Defines the descriptions of the split commands: single image, several images, and cancel.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "split/commands.h"

namespace velmora::split::commands {

VELMORA_DESCRIBE_COMMAND(split_image)
VELMORA_DESCRIBE_COMMAND(split_images)
VELMORA_DESCRIBE_COMMAND(cancel_split)

}  // namespace velmora::split::commands
