/*
 * Defines the descriptions of the subject detection commands: the capability query, single and
 * batch detection, and the batch's cancel.
 */
#include "apps/velmora-invoke/describe/description.h"
#include "subject/commands.h"

namespace velmora::subject::commands {

VELMORA_DESCRIBE_COMMAND(subject_detect_capabilities)
VELMORA_DESCRIBE_COMMAND(detect_subject_bounds)
VELMORA_DESCRIBE_COMMAND(detect_subjects_batch)
VELMORA_DESCRIBE_COMMAND(cancel_detect_subjects)

}  // namespace velmora::subject::commands
