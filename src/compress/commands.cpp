#include "compress/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "compress/compress.h"
#include "compress/manager.h"
#include "core/cancel.h"

namespace velmora::compress::commands {

Result<OJson> list_images(Call&, const ListImagesArgs& args) {
  return json::write(TRY(compress::list_images(args.dir)));
}

Result<OJson> compress_image(Call&, const CompressImageArgs& args) {
  return json::write(TRY(as_result(compress_file_cancellable(args.request, nullptr))));
}

Result<OJson> compress_images(Call& call, const CompressImagesArgs& args) {
  App& app = call.app();
  const auto& requests = args.requests;
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  const auto run = app.manager<CompressManager>().begin();
  auto items = compress_batch_cancellable(
      requests, run.flag(), [&app](const BatchItem& item) { app.emit(kProgressEvent, json::write(item)); });
  return json::write(items);
}

Result<OJson> cancel_compress(Call& call, const NoArgs&) {
  return OJson(call.app().manager<CompressManager>().cancel());
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(list_images)
VELMORA_BIND_COMMAND(compress_image)
VELMORA_BIND_COMMAND(compress_images)
VELMORA_BIND_COMMAND(cancel_compress)

}  // namespace velmora::compress::commands
