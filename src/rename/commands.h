#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include "app/call.h"

namespace velmora::rename::commands {

Result<OJson> rename_scan_paths(Call& call);
Result<OJson> rename_list_dir_entries(Call& call);
Result<OJson> rename_execute(Call& call);
Result<OJson> rename_undo(Call& call);

}  // namespace velmora::rename::commands
