#include "subject/commands.h"

#include "app/app.h"

namespace velmora::subject::commands {

Result<OJson> subject_detect_capabilities(Call& call) { return unavailable(call); }

Result<OJson> detect_subject_bounds(Call& call) { return unavailable(call); }

Result<OJson> detect_subjects_batch(Call& call) { return unavailable(call); }

Result<OJson> cancel_detect_subjects(Call& call) { return unavailable(call); }

}  // namespace velmora::subject::commands
