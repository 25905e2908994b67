/*
 * Takes one file from path to PNG: the target is settled, the source read and decoded, the
 * manager's session cuts it out, and the result is encoded and written. TRY ends the file at the
 * first step that fails, and the write comes last. The batch function runs this for each request
 * and hands the same cancel flag to the batch loop and to the file's own steps.
 */
#include "removebg/removebg.h"

#include "core/batch.h"
#include "core/source_file.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/model_source.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "models/installed.h"

namespace velmora::removebg {

Cancellable<RemoveBgOutcome> remove_bg_file_with_manager(RemoveBgManager& manager, const std::filesystem::path& model,
                                                         const RemoveBgRequest& request, const CancelFlag& cancel) {
  const imaging::Stopwatch clock;
  const ResolvedPath input = resolve_path(request.input);
  // Settled before the decode, so a refused output path costs no inference.
  const auto target = TRY(imaging::output_target(input, resolve_path(request.output), request.overwrite));
  // Neither the file's bytes nor, after the cutout, the decoded source is needed again: each goes
  // as soon as it is done with, which keeps the peak of a large photo near two rasters.
  auto [decoded, bytes_in] = TRY(imaging::read_model_source(input));
  auto& rgba = decoded.rgba;
  if (rgba.width == 0 || rgba.height == 0) return fail("invalid image dimensions ({}x{})", rgba.width, rgba.height);
  if (is_cancelled(cancel)) return stopped();
  std::vector<RemoveBgWarning> warnings;
  imaging::add_source_warnings(warnings, decoded.props, /*deep_bits=*/9);
  auto cut = TRY(manager.cutout_rgba(model, rgba));
  // The temporary takes over the pixel buffer and frees it at the end of this statement; width and
  // height stay in rgba for the outcome below.
  imaging::PixelBytes().swap(rgba.pixels);
  // Last look at the flag: once encoding starts, a cancel no longer stops this file.
  if (is_cancelled(cancel)) return stopped();
  // Always a PNG: the cut-out's transparency is the result.
  const auto png = TRY(imaging::reencode(imaging::OutputRecord{imaging::OutputFormat::Png}, cut.image)).bytes;
  const auto written = TRY(imaging::write_output_file(target, png));
  RemoveBgOutcome o;
  o.input = request.input;
  // The path returned by the write, whereas input echoes the request's text.
  o.output = models::path_text(written);
  o.source_format = decoded.props.format;
  o.bytes_in = bytes_in;
  o.bytes_out = png.size();
  o.width = rgba.width, o.height = rgba.height;
  o.elapsed_ms = clock.elapsed_ms();
  o.provider = std::move(cut.provider);
  o.warnings = std::move(warnings);
  return o;
}

std::vector<RemoveBgBatchItem> remove_bg_batch(RemoveBgManager& manager, const std::vector<ResolvedRequest>& requests,
                                               const CancelFlag& cancel,
                                               const std::function<void(const RemoveBgProgress&)>& emit) {
  return run_phased_batch<RemoveBgProgress>(
      std::span<const ResolvedRequest>(requests), cancel, [](const ResolvedRequest& r) { return r.request.input; },
      [&](std::size_t, const ResolvedRequest& r) {
        // The model was resolved beforehand; request.model_id is not read here.
        return remove_bg_file_with_manager(manager, r.model, r.request, cancel);
      },
      emit);
}

}  // namespace velmora::removebg
