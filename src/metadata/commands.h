#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::metadata::commands {

Result<OJson> exif_inspect_image(Call& call);
Result<OJson> exif_inspect_images(Call& call);
Result<OJson> cancel_exif_inspect(Call& call, const NoArgs& args);
Result<OJson> exif_clean_image(Call& call);
Result<OJson> exif_clean_images(Call& call);
Result<OJson> cancel_exif_clean(Call& call, const NoArgs& args);

}  // namespace velmora::metadata::commands
