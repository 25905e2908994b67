/*
 * Turns a GIF edit request into a file on disk and a summary of it. Preview and export follow one
 * path: start the clock, collect the input paths, register as the manager's current job, run the
 * pipeline under that job's flag, test the flag once more, write the bytes and describe the
 * result. They differ in where the bytes go, in the time-out and in the export's check against its
 * own sources. The job object must live until the function returns, since it holds the
 * registration.
 */
#include "gif/jobs.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/paths.h"
#include "core/text.h"
#include "gif/files.h"
#include "gif/pipeline.h"
#include "imaging/output.h"

namespace velmora::gif {

namespace {

using Clock = std::chrono::steady_clock;

GifRenderResult render_result(const std::string& input, const std::filesystem::path& output,
                              const GifPipelineOutput& out, Clock::time_point start) {
  GifRenderResult r;
  r.input = input;
  r.output = text::to_valid_utf8(output.native());
  r.bytes_in = out.source.sizeBytes;
  r.bytes_out = out.bytes.size();
  r.width = out.output.width;
  r.height = out.output.height;
  r.frame_count = out.output.frameCount;
  r.duration_ms = out.output.totalDurationMs;
  r.effective_lossy = out.effective_lossy;
  r.effective_colors = out.effective_colors;
  r.dropped_for_min_delay = out.dropped_for_min_delay;
  r.warnings = out.warnings;
  // Read after the output has been written, so the time covers the write as well as the pipeline.
  r.elapsed_ms = elapsed_ms(start);
  return r;
}

}  // namespace

Cancellable<GifRenderResult> preview_gif(const std::string& input, const std::vector<PathString>& inputs,
                                         const GifEditParams& params, const std::filesystem::path& preview_dir,
                                         GifManager& manager) {
  const auto start = Clock::now();
  PreviewStore& previews = manager.previews();
  previews.set_folder(preview_dir);
  const std::uint64_t ticket = previews.begin();
  const GifJob job = manager.begin_job();
  const auto paths = input_paths(input, inputs);
  auto out = TRY_STEP(run_gif_pipeline(paths, preview_dir, params, false, job.flag, kPreviewTimeout));
  // A cancel or a newer job can raise the flag just as the pipeline ends; without this test the
  // outdated preview would still be written and kept.
  if (is_cancelled(job.flag)) return stopped();
  const auto path = PreviewStore::create_file(
      preview_dir, [&] { return temp_gif_path(preview_dir, "preview").filename().string(); }, out.bytes);
  if (!path) return fail("cannot write GIF preview: {}", path.error());
  previews.keep(ticket, *path);
  return render_result(input, *path, out, start);
}

Cancellable<GifRenderResult> export_gif(const GifExportRequest& request, const std::filesystem::path& work_dir,
                                        GifManager& manager) {
  const auto start = Clock::now();
  const auto paths = input_paths(request.input, request.inputs);
  const ResolvedPath output = resolve_path(request.output);
  // Every input is compared, not just the first. This comes before begin_job, so a refused export
  // leaves a running job undisturbed.
  for (const auto& input : paths)
    if (same_file(resolve_path(input), output)) return fail("refusing to overwrite a source GIF");
  const GifJob job = manager.begin_job();
  auto out = TRY_STEP(run_gif_pipeline(paths, work_dir, request.params, false, job.flag, kExportTimeout));
  if (is_cancelled(job.flag)) return stopped();
  const auto written = TRY(imaging::write_output_file(output, out.bytes, request.overwrite));
  return render_result(request.input, written, out, start);
}

}  // namespace velmora::gif
