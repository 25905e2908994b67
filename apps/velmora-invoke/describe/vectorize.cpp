/*
 * Defines the descriptions of the vectorize commands: preview, export, copying the SVG, and
 * clearing the preview.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "vectorize/commands.h"

namespace velmora::vectorize::commands {

VELMORA_DESCRIBE_COMMAND(vectorize_preview)
VELMORA_DESCRIBE_COMMAND(vectorize_export)
VELMORA_DESCRIBE_COMMAND(vectorize_copy_svg)
VELMORA_DESCRIBE_COMMAND(vectorize_clear_preview)

}  // namespace velmora::vectorize::commands
