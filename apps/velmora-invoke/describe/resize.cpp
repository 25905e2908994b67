/*
 * Defines the descriptions of the resize commands and of the one that finds alpha snap targets for
 * cropping.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "resize/commands.h"

namespace velmora::resize::commands {

VELMORA_DESCRIBE_COMMAND(resize_image)
VELMORA_DESCRIBE_COMMAND(resize_images)
VELMORA_DESCRIBE_COMMAND(cancel_resize)
VELMORA_DESCRIBE_COMMAND(crop_alpha_snap_targets)

}  // namespace velmora::resize::commands
