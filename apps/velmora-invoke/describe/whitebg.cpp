/*
 * Defines the descriptions of the white background commands: prepare, process images, cancel, and
 * clear the preview.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "whitebg/commands.h"

namespace velmora::whitebg::commands {

VELMORA_DESCRIBE_COMMAND(white_bg_prepare)
VELMORA_DESCRIBE_COMMAND(white_bg_images)
VELMORA_DESCRIBE_COMMAND(cancel_white_bg)
VELMORA_DESCRIBE_COMMAND(white_bg_clear_preview)

}  // namespace velmora::whitebg::commands
