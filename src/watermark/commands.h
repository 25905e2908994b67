#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::watermark::commands {

Result<OJson> watermark_image(Call& call);
Result<OJson> watermark_images(Call& call);
Result<OJson> cancel_watermark(Call& call, const NoArgs& args);
Result<OJson> list_system_fonts(Call& call);

}  // namespace velmora::watermark::commands
