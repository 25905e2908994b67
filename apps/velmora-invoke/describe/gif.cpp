/*
 * Defines the descriptions of the GIF commands; a body whose signature does not fit Describe fails
 * to compile here.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "gif/commands.h"

namespace velmora::gif::commands {

VELMORA_DESCRIBE_COMMAND(gif_probe)
VELMORA_DESCRIBE_COMMAND(gif_preview)
VELMORA_DESCRIBE_COMMAND(gif_export)
VELMORA_DESCRIBE_COMMAND(gif_split_frames)
VELMORA_DESCRIBE_COMMAND(cancel_gif)
VELMORA_DESCRIBE_COMMAND(gif_clear_preview)

}  // namespace velmora::gif::commands
