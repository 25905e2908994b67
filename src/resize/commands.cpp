/*
 * Connects the dispatcher to the resize code: each body unpacks its arguments and passes them to
 * one function or manager. Only the batch command opens a run on ResizeManager; the run's flag
 * goes into the batch, and cancel_resize works through the same manager.
 */
#include "resize/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "core/cancel.h"
#include "removebg/manager.h"
#include "removebg/model.h"
#include "resize/manager.h"
#include "resize/resize.h"
#include "subject/manager.h"

namespace velmora::resize::commands {
namespace {

// Built anew for each command, with the model path looked up each time. It holds bare pointers to
// the app's managers, so it must not outlive the app.
ResizeContext context_of(App& app) {
  const auto paths = removebg::resolve_optional_birefnet_paths(app.dirs());
  return {&app.manager<subject::SubjectDetectManager>(), &app.manager<removebg::RemoveBgManager>(), {paths.model}};
}

}  // namespace

Result<ResizeOutcome> resize_image(Call& call, const ResizeImageArgs& args) {
  return resize_file_with_context(args.request, context_of(call.app()));
}

Result<std::vector<ResizeBatchItem>> resize_images(Call& call, const ResizeImagesArgs& args) {
  App& app = call.app();
  const auto& requests = args.requests;
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  const auto run = app.manager<ResizeManager>().begin();
  // The flag comes from the local run, which stays alive until this call returns. Items are
  // emitted as progress events as the batch reports them.
  return resize_batch_cancellable_with_context(
      requests, run.flag(), context_of(app),
      [&app](const ResizeBatchItem& item) { app.emit(kProgressEvent, to_json(item)); });
}

Result<bool> cancel_resize(Call& call, const NoArgs&) { return call.app().manager<ResizeManager>().cancel(); }

Result<CropSnapTargets> crop_alpha_snap_targets(Call&, const SnapTargetsArgs& args) {
  return analyze_crop_alpha_snap_targets(args.path);
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(resize_image)
VELMORA_BIND_COMMAND(resize_images)
VELMORA_BIND_COMMAND(cancel_resize)
VELMORA_BIND_COMMAND(crop_alpha_snap_targets)

}  // namespace velmora::resize::commands
