#include "rotate/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "core/cancel.h"
#include "rotate/manager.h"
#include "rotate/rotate.h"

namespace velmora::rotate::commands {

Result<RotateOutcome> rotate_image(Call&, const RotateImageArgs& args) { return rotate_file(args.request); }

Result<std::vector<RotateBatchItem>> rotate_images(Call& call, const RotateImagesArgs& args) {
  App& app = call.app();
  const auto& requests = args.requests;
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  const auto run = app.manager<RotateManager>().begin();
  return rotate_batch_cancellable(requests, run.flag(),
                                  [&app](const RotateBatchItem& item) { app.emit(kProgressEvent, json::write(item)); });
}

Result<bool> cancel_rotate(Call& call, const NoArgs&) { return call.app().manager<RotateManager>().cancel(); }

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(rotate_image)
VELMORA_BIND_COMMAND(rotate_images)
VELMORA_BIND_COMMAND(cancel_rotate)

}  // namespace velmora::rotate::commands
