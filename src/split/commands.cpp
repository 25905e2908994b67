#include "split/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "core/cancel.h"
#include "split/manager.h"
#include "split/split.h"

namespace velmora::split::commands {

Result<OJson> split_image(Call&, const SplitImageArgs& args) { return json::write(TRY(split_file(args.request))); }

Result<OJson> split_images(Call& call, const SplitImagesArgs& args) {
  App& app = call.app();
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  const auto run = app.manager<SplitManager>().begin();
  auto items = split_batch_cancellable(
      args.requests, run.flag(), [&app](const SplitBatchItem& item) { app.emit(kProgressEvent, json::write(item)); });
  return json::write(items);
}

Result<OJson> cancel_split(Call& call, const NoArgs&) { return OJson(call.app().manager<SplitManager>().cancel()); }

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(split_image)
VELMORA_BIND_COMMAND(split_images)
VELMORA_BIND_COMMAND(cancel_split)

}  // namespace velmora::split::commands
