/*
 * Makes one white-background file per request and runs lists of such requests through the phased
 * batch runner. A job settles its target path and output format first, then gets the cut-out,
 * composes it on the canvas, encodes and writes. A step that fails returns its error at once
 * through TRY, and the cancel flag is looked at between steps. Writing comes last, so a job that
 * stops earlier has written no output.
 */
#include "whitebg/whitebg.h"

#include "core/batch.h"
#include "core/source_file.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "models/installed.h"
#include "whitebg/compose.h"

namespace velmora::whitebg {

Cancellable<WhiteBgOutcome> process_white_bg_file(WhiteBgManager& manager, const ModelContext& model,
                                                  const WhiteBgRequest& request, const CancelFlag& cancel) {
  const imaging::Stopwatch clock;
  const auto target =
      TRY(imaging::output_target(resolve_path(request.input), resolve_path(request.output), request.overwrite));
  // The colour is the canvas itself, so it must parse; no metadata goes out.
  const auto out = TRY(imaging::make_output_record(request.format, request.quality, request.background_color,
                                                   imaging::BackgroundRule::GivenMustParse));
  const imaging::Rgb background = out.background;
  if (is_cancelled(cancel)) return stopped();
  const Prepared prepared = TRY(prepare_asset(manager, model, std::nullopt, request.input, request.auto_cutout));
  if (is_cancelled(cancel)) return stopped();
  const PreparedAsset& asset = prepared.asset;
  const CanvasSize canvas = canvas_size(request.canvas_preset, asset.source_width, asset.source_height);
  // The canvas size depends on the source size, so this check has to wait for the preparation. It
  // still comes before compose, so dimensions refused here cost no compositing.
  TRY(imaging::validate_format_dimensions(request.format, canvas.width, canvas.height));
  const auto composite = TRY_STEP(compose(*asset.foreground, canvas, request, background, cancel));
  // This is the last look at the flag: a cancel that arrives during encoding or writing still ends
  // in a written file and a normal outcome.
  if (is_cancelled(cancel)) return stopped();
  const auto encoded = TRY(imaging::reencode(out, composite));
  const auto& bytes = encoded.bytes;
  const auto written = TRY(imaging::write_output_file(target, bytes));
  WhiteBgOutcome o;
  o.input = request.input;
  o.output = models::path_text(written);
  o.source_format = asset.source_format;
  o.output_format = request.format;
  o.bytes_in = asset.bytes_in;
  o.bytes_out = bytes.size();
  o.source_width = asset.source_width, o.source_height = asset.source_height;
  o.width = canvas.width, o.height = canvas.height;
  o.elapsed_ms = clock.elapsed_ms();
  o.reused_cache = prepared.cached;
  return o;
}

std::vector<WhiteBgBatchItem> white_bg_batch(WhiteBgManager& manager, removebg::RemoveBgManager& remover,
                                             const std::vector<ResolvedRequest>& requests,
                                             const std::optional<std::filesystem::path>& coreml_cache,
                                             const CancelFlag& cancel,
                                             const std::function<void(const WhiteBgProgress&)>& emit) {
  return run_phased_batch<WhiteBgProgress>(
      std::span<const ResolvedRequest>(requests), cancel, [](const ResolvedRequest& r) { return r.request.input; },
      [&](std::size_t, const ResolvedRequest& r) {
        // The remover and the cache folder are shared by the whole batch, while the model path
        // comes from each request.
        return process_white_bg_file(manager, ModelContext{&remover, r.model, coreml_cache}, r.request, cancel);
      },
      emit);
}

}  // namespace velmora::whitebg
