#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::mosaic::commands {

Result<OJson> face_detect_image(Call& call);
Result<OJson> face_detect_batch(Call& call);
Result<OJson> cancel_face_detect(Call& call);
Result<OJson> face_mosaic_images(Call& call);
Result<OJson> face_mosaic_copy(Call& call);
Result<OJson> cancel_face_mosaic(Call& call, const NoArgs& args);

}  // namespace velmora::mosaic::commands
