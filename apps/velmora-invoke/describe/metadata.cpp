/*
 * Defines the descriptions of the EXIF inspection and cleaning commands, so a change to their
 * argument records carries over without edits here.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "metadata/commands.h"

namespace velmora::metadata::commands {

VELMORA_DESCRIBE_COMMAND(exif_inspect_image)
VELMORA_DESCRIBE_COMMAND(exif_inspect_images)
VELMORA_DESCRIBE_COMMAND(cancel_exif_inspect)
VELMORA_DESCRIBE_COMMAND(exif_clean_image)
VELMORA_DESCRIBE_COMMAND(exif_clean_images)
VELMORA_DESCRIBE_COMMAND(cancel_exif_clean)

}  // namespace velmora::metadata::commands
