#include "watermark/commands.h"

#include "core/cancel.h"
#include "app/app.h"

namespace velmora::watermark::commands {

Result<OJson> watermark_image(Call& call) { return unavailable(call); }

Result<OJson> watermark_images(Call& call) { return unavailable(call); }

Result<OJson> cancel_watermark(Call& call, const NoArgs&) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::watermark));
}

Result<OJson> list_system_fonts(Call& call) { return unavailable(call); }

}  // namespace velmora::watermark::commands
