#include "vectorize/commands.h"

#include "app/app.h"

namespace velmora::vectorize::commands {

Result<OJson> vectorize_preview(Call& call) { return unavailable(call); }

Result<OJson> vectorize_export(Call& call) { return unavailable(call); }

Result<OJson> vectorize_copy_svg(Call& call) { return unavailable(call); }

Result<OJson> vectorize_clear_preview(Call& call) { return unavailable(call); }

}  // namespace velmora::vectorize::commands
