/*
 * Starts and cancels pipeline batches on behalf of the dispatcher. A run resolves its models,
 * claims the single run slot, gathers the tool managers and hands everything to the batch, which
 * reports each step as an event. Cancelling goes through the same manager that holds the slot.
 */
#include "pipeline/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "mosaic/manager.h"
#include "pipeline/manager.h"
#include "pipeline/pipeline.h"
#include "removebg/manager.h"
#include "subject/manager.h"
#include "upscale/manager.h"

namespace velmora::pipeline::commands {

Result<std::vector<PipelineRunItem>> pipeline_run(Call& call, const PipelineRunArgs& args) {
  const PipelineRunRequest& request = args.request;
  // An empty request succeeds at once, without looking up models or claiming the slot.
  if (request.inputs.empty()) return std::vector<PipelineRunItem>{};
  App& app = call.app();
  PipelineAiContext ai;
  ai.models = TRY(resolve_pipeline_models(app.dirs(), request.steps));
  // The guard has to live until the batch returns, since the batch watches its cancel flag.
  const auto guard = TRY(app.manager<PipelineManager>().begin_run());
  ai.remove_bg = &app.manager<removebg::RemoveBgManager>();
  ai.upscale = &app.manager<upscale::UpscaleManager>();
  ai.subjects = &app.manager<subject::SubjectDetectManager>();
  ai.face_mosaic = &app.manager<mosaic::FaceMosaicManager>();
  return run_pipeline_batch(request, ai, guard.flag(),
                            [&app](const PipelineStepProgress& p) { app.emit(kProgressEvent, json::write(p)); });
}

Result<bool> cancel_pipeline(Call& call, const NoArgs&) { return call.app().manager<PipelineManager>().cancel(); }

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(pipeline_run)
VELMORA_BIND_COMMAND(cancel_pipeline)

}  // namespace velmora::pipeline::commands
