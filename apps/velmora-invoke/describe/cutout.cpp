/*
 * Defines the descriptions of the cutout commands, from loading an image to closing the session,
 * as constants named described_ plus the command's name.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "cutout/commands.h"

namespace velmora::cutout::commands {

VELMORA_DESCRIBE_COMMAND(cutout_load_image)
VELMORA_DESCRIBE_COMMAND(cutout_hover_preview)
VELMORA_DESCRIBE_COMMAND(cutout_predict_mask)
VELMORA_DESCRIBE_COMMAND(cutout_refine_matte)
VELMORA_DESCRIBE_COMMAND(cutout_export)
VELMORA_DESCRIBE_COMMAND(cutout_copy)
VELMORA_DESCRIBE_COMMAND(cutout_close_session)

}  // namespace velmora::cutout::commands
