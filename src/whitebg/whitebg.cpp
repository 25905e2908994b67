#include "whitebg/whitebg.h"

#include <chrono>

#include "core/batch.h"
#include "core/source_file.h"
#include "imaging/encode.h"
#include "imaging/hex_color.h"
#include "imaging/output.h"
#include "models/installed.h"
#include "whitebg/compose.h"

namespace velmora::whitebg {

Cancellable<WhiteBgOutcome> process_white_bg_file(WhiteBgManager& manager, const ModelContext& model,
                                                  const WhiteBgRequest& request, const CancelFlag& cancel) {
  const auto start = std::chrono::steady_clock::now();
  const ResolvedPath input = resolve_path(request.input);
  const ResolvedPath output = resolve_path(request.output);
  if (same_file(input, output)) return fail("refusing to overwrite the source image");
  const imaging::Rgb background = TRY(imaging::parse_hex_color(request.background_color));
  if (is_cancelled(cancel)) return stopped();
  const Prepared prepared = TRY(prepare_asset(manager, model, std::nullopt, request.input, request.auto_cutout));
  if (is_cancelled(cancel)) return stopped();
  const PreparedAsset& asset = prepared.asset;
  const CanvasSize canvas = canvas_size(request.canvas_preset, asset.source_width, asset.source_height);
  TRY(imaging::validate_format_dimensions(request.format, canvas.width, canvas.height));
  const auto composite = TRY_STEP(compose(*asset.foreground, canvas, request, background, cancel));
  if (is_cancelled(cancel)) return stopped();
  const auto bytes = TRY(encode_output(composite, request.format, request.quality));
  const auto written = TRY(imaging::write_output_file(output, bytes, request.overwrite));
  WhiteBgOutcome o;
  o.input = request.input;
  o.output = models::path_text(written);
  o.source_format = asset.source_format;
  o.output_format = request.format;
  o.bytes_in = asset.bytes_in;
  o.bytes_out = bytes.size();
  o.source_width = asset.source_width, o.source_height = asset.source_height;
  o.width = canvas.width, o.height = canvas.height;
  o.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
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
        return process_white_bg_file(manager, ModelContext{&remover, r.model, coreml_cache}, r.request, cancel);
      },
      emit);
}

}  // namespace velmora::whitebg
