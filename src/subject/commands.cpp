/*
 * Turns dispatcher calls into subject detection: the two detecting bodies take the shared managers
 * from the App and resolve the model path before handing on to detection.cpp or batch.cpp. A
 * running batch and its cancellation meet in SubjectDetectManager, from which one command takes
 * the batch's flag and on which another calls cancel.
 */
#include "subject/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "removebg/manager.h"
#include "removebg/model.h"
#include "subject/autocrop.h"
#include "subject/batch.h"
#include "subject/manager.h"

namespace velmora::subject::commands {

Result<Capabilities> subject_detect_capabilities(Call&, const NoArgs&) { return detect_capabilities(); }

Result<SubjectDetection> detect_subject_bounds(Call& call, const DetectBoundsArgs& args) {
  App& app = call.app();
  const auto& path = args.path;
  const auto& engine = args.engine;
  // The model may be absent here without harm to images with usable transparency; others then fail
  // with MODEL_REQUIRED.
  const auto paths = removebg::resolve_optional_birefnet_paths(app.dirs());
  return detect_subject_for_path(path, engine, app.manager<SubjectDetectManager>(),
                                 app.manager<removebg::RemoveBgManager>(), {paths.model});
}

Result<std::vector<SubjectDetectBatchItem>> detect_subjects_batch(Call& call, const DetectBatchArgs& args) {
  App& app = call.app();
  const auto paths = removebg::resolve_optional_birefnet_paths(app.dirs());
  auto& manager = app.manager<SubjectDetectManager>();
  // Must stay alive until detect_subjects returns, since the running batch watches the flag it
  // gives out.
  const auto guard = manager.begin_batch();
  const std::vector<std::string> list(args.paths.begin(), args.paths.end());
  // Succeeds even when single paths fail, as their errors travel inside the items.
  return detect_subjects(list, args.engine, manager, app.manager<removebg::RemoveBgManager>(), {paths.model},
                         guard.flag(),
                         [&app](const SubjectDetectBatchItem& item) { app.emit(kProgressEvent, json::write(item)); });
}

Result<bool> cancel_detect_subjects(Call& call, const NoArgs&) {
  return call.app().manager<SubjectDetectManager>().cancel();
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(subject_detect_capabilities)
VELMORA_BIND_COMMAND(detect_subject_bounds)
VELMORA_BIND_COMMAND(detect_subjects_batch)
VELMORA_BIND_COMMAND(cancel_detect_subjects)

}  // namespace velmora::subject::commands
