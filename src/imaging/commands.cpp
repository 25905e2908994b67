/*
 * Both image commands pass their call straight to unavailable() and return its answer.
 */
#include "imaging/commands.h"

#include "app/app.h"

namespace velmora::imaging::commands {

Result<OJson> probe_images(Call& call) { return unavailable(call); }

Result<OJson> get_thumbnail(Call& call) { return unavailable(call); }

}  // namespace velmora::imaging::commands
