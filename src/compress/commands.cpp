#include "compress/commands.h"

#include "app/app.h"
#include "compress/compress.h"
#include "core/cancel.h"

namespace velmora::compress::commands {

Result<OJson> list_images(Call& call) {
  auto dir = TRY(call.arg<std::string>("dir"));
  return json::write(TRY(compress::list_images(dir)));
}

Result<OJson> compress_image(Call& call) {
  auto request = TRY(call.arg<CompressRequest>("request"));
  return json::write(TRY(as_result(compress_file_cancellable(request, nullptr))));
}

Result<OJson> compress_images(Call& call) {
  App& app = call.app();
  auto requests = TRY(call.arg<std::vector<CompressRequest>>("requests"));
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  auto run = app.manager<BatchCancelManager>().begin(cancel_keys::compress);
  auto items = compress_batch_cancellable(requests, run.flag,
                                          [&app](const BatchItem& item) { app.emit(kProgressEvent, json::write(item)); });
  return json::write(items);
}

Result<OJson> cancel_compress(Call& call) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::compress));
}

}  // namespace velmora::compress::commands
