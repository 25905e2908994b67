#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::subject::commands {

Result<OJson> subject_detect_capabilities(Call& call);
Result<OJson> detect_subject_bounds(Call& call);
Result<OJson> detect_subjects_batch(Call& call);
Result<OJson> cancel_detect_subjects(Call& call);

}  // namespace velmora::subject::commands
