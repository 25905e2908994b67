/*
 * Defines the descriptions of the eraser commands; the constants have external linkage, through
 * the macro's extern declaration, so that the description table can point to them.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "eraser/commands.h"

namespace velmora::eraser::commands {

VELMORA_DESCRIBE_COMMAND(eraser_load_image)
VELMORA_DESCRIBE_COMMAND(eraser_apply)
VELMORA_DESCRIBE_COMMAND(eraser_undo)
VELMORA_DESCRIBE_COMMAND(eraser_redo)
VELMORA_DESCRIBE_COMMAND(eraser_reset)
VELMORA_DESCRIBE_COMMAND(eraser_export)
VELMORA_DESCRIBE_COMMAND(eraser_copy)
VELMORA_DESCRIBE_COMMAND(eraser_close_session)

}  // namespace velmora::eraser::commands
