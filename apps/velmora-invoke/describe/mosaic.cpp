/*
 * Defines the descriptions of the face detection and face mosaic commands, under the namespace in
 * which the description table looks them up.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "mosaic/commands.h"

namespace velmora::mosaic::commands {

VELMORA_DESCRIBE_COMMAND(face_detect_image)
VELMORA_DESCRIBE_COMMAND(face_detect_batch)
VELMORA_DESCRIBE_COMMAND(cancel_face_detect)
VELMORA_DESCRIBE_COMMAND(face_mosaic_images)
VELMORA_DESCRIBE_COMMAND(face_mosaic_copy)
VELMORA_DESCRIBE_COMMAND(cancel_face_mosaic)

}  // namespace velmora::mosaic::commands
