#include "mosaic/commands.h"

#include "core/cancel.h"
#include "app/app.h"

namespace velmora::mosaic::commands {

Result<OJson> face_detect_image(Call& call) { return unavailable(call); }

Result<OJson> face_detect_batch(Call& call) { return unavailable(call); }

Result<OJson> cancel_face_detect(Call& call) { return unavailable(call); }

Result<OJson> face_mosaic_images(Call& call) { return unavailable(call); }

Result<OJson> face_mosaic_copy(Call& call) { return unavailable(call); }

Result<OJson> cancel_face_mosaic(Call& call, const NoArgs&) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::face_mosaic));
}

}  // namespace velmora::mosaic::commands
