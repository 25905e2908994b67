#include "watermark/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "core/cancel.h"
#include "watermark/manager.h"
#include "watermark/watermark.h"

namespace velmora::watermark::commands {

Result<WatermarkOutcome> watermark_image(Call&, const WatermarkImageArgs& args) {
  return watermark_file_with_prepared(args.request, nullptr);
}

Result<std::vector<WatermarkBatchItem>> watermark_images(Call& call, const WatermarkImagesArgs& args) {
  App& app = call.app();
  const auto& requests = args.requests;
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  const auto run = app.manager<WatermarkManager>().begin();
  return watermark_batch_cancellable(
      requests, run.flag(), [&app](const WatermarkBatchItem& item) { app.emit(kProgressEvent, json::write(item)); });
}

Result<bool> cancel_watermark(Call& call, const NoArgs&) { return call.app().manager<WatermarkManager>().cancel(); }

Result<std::vector<SystemFontInfo>> list_system_fonts(Call&, const NoArgs&) { return watermark::list_system_fonts(); }

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(watermark_image)
VELMORA_BIND_COMMAND(watermark_images)
VELMORA_BIND_COMMAND(cancel_watermark)
VELMORA_BIND_COMMAND(list_system_fonts)

}  // namespace velmora::watermark::commands
