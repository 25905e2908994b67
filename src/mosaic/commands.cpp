/*
 * Carries out the face detection and mosaic commands by handing their arguments to the shared
 * FaceMosaicManager. A batch command first registers with the manager, then passes the resulting
 * cancel flag to the batch function and emits an event for each item reported back. The cancel
 * commands reach the manager through separate calls for detection and mosaic, so each kind is
 * addressed on its own.
 */
#include "mosaic/commands.h"

#include <fmt/format.h>

#include "app/app.h"
#include "app/command_table.h"
#include "app/shell_commands.h"
#include "core/cancel.h"
#include "core/text.h"
#include "mosaic/manager.h"
#include "mosaic/mosaic.h"

namespace velmora::mosaic::commands {
namespace {

// "copy-{uuid}.png" with a fresh random UUID.
std::string copy_file_name() { return "copy-" + text::random_uuid() + ".png"; }

}  // namespace

// A missing high_recall counts as false, here and in the batch form.
Result<FaceDetectionResult> face_detect_image(Call& call, const DetectImageArgs& args) {
  return call.app().manager<FaceMosaicManager>().detect_faces_for_path(args.path, args.high_recall.value_or(false));
}

Result<std::vector<FaceDetectBatchItem>> face_detect_batch(Call& call, const DetectBatchArgs& args) {
  App& app = call.app();
  auto& manager = app.manager<FaceMosaicManager>();
  // Must stay in scope until the batch returns, because the batch works with the flag taken from
  // it.
  const auto guard = manager.begin_detect_batch();
  const std::vector<std::string> paths(args.paths.begin(), args.paths.end());
  return run_detect_batch(
      paths, args.high_recall.value_or(false), manager, guard.flag(),
      [&app](const FaceDetectBatchItem& item) { app.emit(kDetectProgressEvent, json::write(item)); });
}

// Returns the manager's own answer; it does not wait here for the batch to end.
Result<bool> cancel_face_detect(Call& call, const NoArgs&) {
  return call.app().manager<FaceMosaicManager>().cancel_detect();
}

Result<std::vector<FaceMosaicBatchItem>> face_mosaic_images(Call& call, const MosaicImagesArgs& args) {
  App& app = call.app();
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  auto& manager = app.manager<FaceMosaicManager>();
  const auto run = manager.begin_mosaic_batch();
  // The callback captures the app by reference, which holds because the batch is run within this
  // call.
  return process_batch_cancellable(args.requests, run.flag(), manager, [&app](const FaceMosaicBatchItem& item) {
    app.emit(kMosaicProgressEvent, json::write(item));
  });
}

Result<std::nullptr_t> face_mosaic_copy(Call& call, const MosaicCopyArgs& args) {
  App& app = call.app();
  // The cache folder is resolved before rendering, so a failure there costs no image work.
  auto cache = app.dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  const auto png = TRY(render_copy_png(args.request, app.manager<FaceMosaicManager>()));
  // The name generator is passed as a function, not as a finished name. An error from this step or
  // from rendering ends the command before the null result.
  TRY(shell::copy_picture(app, *cache / "face-mosaic-copy", "cannot create clipboard temp dir", copy_file_name, png,
                          "cannot write clipboard temp png"));
  return nullptr;
}

Result<bool> cancel_face_mosaic(Call& call, const NoArgs&) {
  return call.app().manager<FaceMosaicManager>().cancel_mosaic();
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(face_detect_image)
VELMORA_BIND_COMMAND(face_detect_batch)
VELMORA_BIND_COMMAND(cancel_face_detect)
VELMORA_BIND_COMMAND(face_mosaic_images)
VELMORA_BIND_COMMAND(face_mosaic_copy)
VELMORA_BIND_COMMAND(cancel_face_mosaic)

}  // namespace velmora::mosaic::commands
