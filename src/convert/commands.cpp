#include "convert/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "convert/convert.h"
#include "convert/manager.h"
#include "core/cancel.h"

namespace velmora::convert::commands {

Result<std::vector<ConvertibleImage>> list_convertible_images(Call&, const ListConvertibleArgs& args) {
  return convert::list_convertible_images(args.dir);
}

Result<ConvertOutcome> convert_image(Call&, const ConvertImageArgs& args) {
  return as_result(convert_file(args.request));
}

Result<std::vector<ConvertBatchItem>> convert_images(Call& call, const ConvertImagesArgs& args) {
  App& app = call.app();
  const auto& requests = args.requests;
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  const auto run = app.manager<ConvertManager>().begin();
  return convert_batch_cancellable(
      requests, run.flag(), [&app](const ConvertBatchItem& item) { app.emit(kProgressEvent, json::write(item)); });
}

Result<bool> cancel_convert(Call& call, const NoArgs&) { return call.app().manager<ConvertManager>().cancel(); }

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(list_convertible_images)
VELMORA_BIND_COMMAND(convert_image)
VELMORA_BIND_COMMAND(convert_images)
VELMORA_BIND_COMMAND(cancel_convert)

}  // namespace velmora::convert::commands
