/*
 * Defines the descriptions of the rotate commands: single image, several images, and cancel.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "rotate/commands.h"

namespace velmora::rotate::commands {

VELMORA_DESCRIBE_COMMAND(rotate_image)
VELMORA_DESCRIBE_COMMAND(rotate_images)
VELMORA_DESCRIBE_COMMAND(cancel_rotate)

}  // namespace velmora::rotate::commands
