/*
 * Defines the descriptions of the watermark commands and of the system font listing that sits in
 * their namespace.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "watermark/commands.h"

namespace velmora::watermark::commands {

VELMORA_DESCRIBE_COMMAND(watermark_image)
VELMORA_DESCRIBE_COMMAND(watermark_images)
VELMORA_DESCRIBE_COMMAND(cancel_watermark)
VELMORA_DESCRIBE_COMMAND(list_system_fonts)

}  // namespace velmora::watermark::commands
