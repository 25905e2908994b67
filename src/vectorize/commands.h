#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::vectorize::commands {

Result<OJson> vectorize_preview(Call& call);
Result<OJson> vectorize_export(Call& call);
Result<OJson> vectorize_copy_svg(Call& call);
Result<OJson> vectorize_clear_preview(Call& call);

}  // namespace velmora::vectorize::commands
