/*
 * Defines the descriptions of the outline commands; each name must match a body declared in the
 * namespace opened below.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "outline/commands.h"

namespace velmora::outline::commands {

VELMORA_DESCRIBE_COMMAND(outline_prepare)
VELMORA_DESCRIBE_COMMAND(outline_contour_paths)
VELMORA_DESCRIBE_COMMAND(outline_images)
VELMORA_DESCRIBE_COMMAND(outline_copy)
VELMORA_DESCRIBE_COMMAND(cancel_outline)
VELMORA_DESCRIBE_COMMAND(outline_clear_preview)

}  // namespace velmora::outline::commands
