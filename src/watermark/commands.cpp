#include "watermark/commands.h"

#include "app/app.h"
#include "core/cancel.h"
#include "watermark/watermark.h"

namespace velmora::watermark::commands {

Result<OJson> watermark_image(Call& call) {
  auto request = TRY(call.arg<WatermarkRequest>("request"));
  return to_json(TRY(watermark_file_with_prepared(request, nullptr)));
}

Result<OJson> watermark_images(Call& call) {
  App& app = call.app();
  auto requests = TRY(call.arg<std::vector<WatermarkRequest>>("requests"));
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  auto run = app.manager<BatchCancelManager>().begin(cancel_keys::watermark);
  auto items = watermark_batch_cancellable(
      requests, run.flag, [&app](const WatermarkBatchItem& item) { app.emit(kProgressEvent, to_json(item)); });
  OJson answer = OJson::array();
  for (const auto& item : items) answer.push_back(to_json(item));
  return answer;
}

Result<OJson> cancel_watermark(Call& call) {
  return OJson(call.app().manager<BatchCancelManager>().cancel(cancel_keys::watermark));
}

Result<OJson> list_system_fonts(Call&) {
  auto fonts = TRY(watermark::list_system_fonts());
  OJson answer = OJson::array();
  for (const auto& f : fonts) answer.push_back(to_json(f));
  return answer;
}

}  // namespace velmora::watermark::commands
