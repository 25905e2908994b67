/*
 * Defines the conversion commands' descriptions, inside the bodies' own namespace because the
 * macro takes &name unqualified.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "convert/commands.h"

namespace velmora::convert::commands {

VELMORA_DESCRIBE_COMMAND(list_convertible_images)
VELMORA_DESCRIBE_COMMAND(convert_image)
VELMORA_DESCRIBE_COMMAND(convert_images)
VELMORA_DESCRIBE_COMMAND(cancel_convert)

}  // namespace velmora::convert::commands
