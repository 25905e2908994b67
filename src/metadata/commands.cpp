#include "metadata/commands.h"

#include "core/cancel.h"
#include "app/app.h"

namespace velmora::metadata::commands {

Result<OJson> exif_inspect_image(Call& call) { return unavailable(call); }

Result<OJson> exif_inspect_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_exif_inspect(Call& call, const NoArgs&) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::exif_inspect));
}

Result<OJson> exif_clean_image(Call& call) { return unavailable(call); }

Result<OJson> exif_clean_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_exif_clean(Call& call, const NoArgs&) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::exif_clean));
}

}  // namespace velmora::metadata::commands
