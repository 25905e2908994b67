#include "compress/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "compress/compress.h"
#include "compress/manager.h"
#include "core/cancel.h"

namespace velmora::compress::commands {

Result<std::vector<ImageFile>> list_images(Call&, const ListImagesArgs& args) {
  return compress::list_images(args.dir);
}

Result<CompressOutcome> compress_image(Call&, const CompressImageArgs& args) {
  return as_result(compress_file_cancellable(args.request, nullptr));
}

Result<std::vector<BatchItem>> compress_images(Call& call, const CompressImagesArgs& args) {
  App& app = call.app();
  const auto& requests = args.requests;
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  const auto run = app.manager<CompressManager>().begin();
  return compress_batch_cancellable(requests, run.flag(),
                                    [&app](const BatchItem& item) { app.emit(kProgressEvent, json::write(item)); });
}

Result<bool> cancel_compress(Call& call, const NoArgs&) { return call.app().manager<CompressManager>().cancel(); }

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(list_images)
VELMORA_BIND_COMMAND(compress_image)
VELMORA_BIND_COMMAND(compress_images)
VELMORA_BIND_COMMAND(cancel_compress)

}  // namespace velmora::compress::commands
