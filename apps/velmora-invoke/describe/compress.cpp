/*
 * Defines the descriptions of the image compression commands, with their types deduced from the
 * command bodies' signatures.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "compress/commands.h"

namespace velmora::compress::commands {

VELMORA_DESCRIBE_COMMAND(list_images)
VELMORA_DESCRIBE_COMMAND(compress_image)
VELMORA_DESCRIBE_COMMAND(compress_images)
VELMORA_DESCRIBE_COMMAND(cancel_compress)

}  // namespace velmora::compress::commands
