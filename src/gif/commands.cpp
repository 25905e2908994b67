/*
 * Carries out the GIF commands by passing their arguments on to the GIF functions. Preview, export
 * and split first look up their directory, and TRY ends the command with that lookup's error
 * before any work starts. They share the app's GifManager with cancel and clear, which is how a
 * separate cancel call can reach work begun by another command.
 */
#include "gif/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "gif/jobs.h"
#include "gif/manager.h"
#include "gif/parse.h"
#include "gif/split_frames.h"
#include "gif/stale_work.h"
#include "gif/work_dirs.h"

namespace velmora::gif::commands {

Result<GifProbeResult> gif_probe(Call&, const GifProbeArgs& args) { return probe_gif_file(args.path); }

Result<GifRenderResult> gif_preview(Call& call, const GifPreviewArgs& args) {
  App& app = call.app();
  const auto dir = TRY(gif_preview_dir(app.dirs()));
  // Stands in for an absent `inputs`, so preview_gif is handed a list in either case.
  const std::vector<PathString> none;
  return as_result(preview_gif(args.input, args.inputs.value_or(none), args.params, dir, app.manager<GifManager>()));
}

Result<GifRenderResult> gif_export(Call& call, const GifExportArgs& args) {
  App& app = call.app();
  const auto dir = TRY(gif_work_dir(app.dirs()));
  // Swept before the export starts, so the sweep runs before this call has written anything to the
  // directory.
  sweep_stale_work_files(dir);
  return as_result(export_gif(args.request, dir, app.manager<GifManager>()));
}

Result<GifSplitResult> gif_split_frames(Call& call, const GifSplitFramesArgs& args) {
  App& app = call.app();
  const auto dir = TRY(gif_work_dir(app.dirs()));
  sweep_stale_work_files(dir);
  return as_result(split_gif_frames(args.request, dir, app.manager<GifManager>()));
}

Result<bool> cancel_gif(Call& call, const NoArgs&) { return call.app().manager<GifManager>().cancel(); }

Result<std::nullptr_t> gif_clear_preview(Call& call, const NoArgs&) {
  call.app().manager<GifManager>().clear_previews();
  // There is nothing to report, so the answer is the single value its type has.
  return nullptr;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(gif_probe)
VELMORA_BIND_COMMAND(gif_preview)
VELMORA_BIND_COMMAND(gif_export)
VELMORA_BIND_COMMAND(gif_split_frames)
VELMORA_BIND_COMMAND(cancel_gif)
VELMORA_BIND_COMMAND(gif_clear_preview)

}  // namespace velmora::gif::commands
