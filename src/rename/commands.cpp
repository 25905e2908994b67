#include "rename/commands.h"

#include "app/app.h"

namespace velmora::rename::commands {

Result<OJson> rename_scan_paths(Call& call) { return unavailable(call); }

Result<OJson> rename_list_dir_entries(Call& call) { return unavailable(call); }

Result<OJson> rename_execute(Call& call) { return unavailable(call); }

Result<OJson> rename_undo(Call& call) { return unavailable(call); }

}  // namespace velmora::rename::commands
