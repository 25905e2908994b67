/*
 * Enlarges images on a model session lent by the UpscaleManager, from file to file or in memory.
 * run_upscale_batch passes requests to upscale_file, which decodes, checks, enlarges, encodes and
 * writes; upscale_rgba does the enlargement alone. Both reach upscale_with_session inside a
 * with_session callback, and failures and cancellation come back as return values. Progress comes
 * from two places into one sink: tile events from upscale_file and phase events from the batch.
 */
#include "upscale/upscale.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "core/batch.h"
#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/model_source.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "models/installed.h"

namespace velmora::upscale {
namespace {

UpscaleProgress event(std::size_t index, const std::string& input, BatchPhase phase, std::uint64_t current,
                      std::uint64_t total, double percent) {
  UpscaleProgress p;
  p.index = index, p.input = input, p.phase = phase;
  p.tile_current = current, p.tile_total = total, p.percent.value = percent;
  return p;
}

}  // namespace

Cancellable<UpscaleOutcome> upscale_file(UpscaleManager& manager, const std::filesystem::path& model_path,
                                         const std::optional<std::filesystem::path>& /*cache_dir: no compiled-model
                                                                                       cache on the CPU provider*/
                                         ,
                                         const UpscaleRequest& request, const CancelFlag& cancel, std::size_t index,
                                         const ProgressSink& emit) {
  const imaging::Stopwatch clock;
  const ResolvedPath input = resolve_path(request.input);
  const auto target = TRY(imaging::output_target(input, resolve_path(request.output), request.overwrite));
  auto [decoded, bytes_in] = TRY(imaging::read_model_source(input));
  auto& source = decoded.rgba;
  const std::uint32_t source_width = source.width, source_height = source.height;
  // Every check that needs no inference comes before the session is touched.
  const auto size = TRY(output_size(source_width, source_height, request.scale, kFileLimitText));
  // The limits are tested on the enlarged size, since that is what gets encoded; a source may fit
  // where its enlargement does not.
  TRY(imaging::validate_format_dimensions(request.format, size.width, size.height));
  std::vector<UpscaleWarning> warnings;
  imaging::add_source_warnings(warnings, decoded.props, /*deep_bits=*/9);
  const auto out = TRY(imaging::make_output_record(request.format, request.quality, request.background,
                                                   imaging::BackgroundRule::GivenMustParse));

  const std::string input_text(request.input);
  auto on_tile = [&](std::uint64_t done, std::uint64_t total) {
    if (!emit) return;
    // The zero case is kept apart so that 0 of 0 gives 0 percent and not a NaN; 3 of 8 gives 37.5.
    const double percent = done == 0 ? 0.0 : double(done) / double(total) * 100.0;
    emit(event(index, input_text, BatchPhase::Running, done, total, percent));
  };
  // The TRY_STEP inside the lambda returns from the lambda only, so the outer one is what carries
  // a failure or a stop out of upscale_file. The provider name arrives by reference and is copied
  // into the result there.
  auto upscaled = TRY_STEP(manager.with_session(
      model_path, [&](models::InferenceSession& session, const std::string& provider) -> Cancellable<UpscaledImage> {
        return UpscaledImage{TRY_STEP(upscale_with_session(session, source, request.scale, cancel, on_tile)), provider};
      }));
  // Swapping with an empty temporary gives the buffer up at the end of this statement, before the
  // encoder needs room. Only the pixels go: decoded.props is still read below.
  imaging::PixelBytes().swap(source.pixels);  // the source is not needed again
  // The last look at the flag: past this point encoding and writing run to their end even if it is
  // set.
  if (is_cancelled(cancel)) return stopped();

  const auto encoded = TRY(imaging::reencode(out, upscaled.image));
  // The colour as the request wrote it, not normalised.
  if (encoded.alpha_flattened) warnings.push_back({WarningCode::AlphaFlattened, request.background});
  // encoded.bytes holds all that is still to be written, so the enlarged pixels can go before the
  // write.
  imaging::PixelBytes().swap(upscaled.image.pixels);
  const auto written = TRY(imaging::write_output_file(target, encoded.bytes));
  UpscaleOutcome o;
  o.input = input_text;
  o.output = models::path_text(written);
  o.source_format = decoded.props.format;
  o.format = request.format;
  o.scale = request.scale;
  o.bytes_in = bytes_in;
  o.bytes_out = encoded.bytes.size();
  o.source_width = source_width, o.source_height = source_height;
  o.width = size.width, o.height = size.height;
  o.quality = encoded.quality;
  o.lossless = encoded.lossless;
  o.elapsed_ms = clock.elapsed_ms();
  o.provider = std::move(upscaled.provider);
  o.warnings = std::move(warnings);
  return o;
}

std::vector<UpscaleBatchItem> run_upscale_batch(const std::vector<UpscaleRequest>& requests,
                                                const std::vector<std::filesystem::path>& model_paths,
                                                const std::optional<std::filesystem::path>& cache_dir,
                                                UpscaleManager& manager, const CancelFlag& cancel,
                                                const ProgressSink& emit) {
  // The batch's own events get this tool's tile fields: a file's first "running" event is its
  // (0, n) tile event, and a finished file reads 1 of 1, 100 percent.
  const std::function<void(const UpscaleProgress&)> batch_emit = [&](const UpscaleProgress& p) {
    // upscale_file gets the sink directly and reports Running itself, so the batch's own event is
    // dropped. An empty sink must be caught here, because calling an empty std::function throws.
    if (!emit || p.phase == BatchPhase::Running) return;
    UpscaleProgress e = p;
    if (p.phase == BatchPhase::Done) e.tile_current = 1, e.tile_total = 1, e.percent.value = 100;
    emit(e);
  };
  return run_phased_batch<UpscaleProgress>(
      std::span<const UpscaleRequest>(requests), cancel, [](const UpscaleRequest& r) { return std::string(r.input); },
      [&](std::size_t i, const UpscaleRequest& r) {
        // The index ties a request to its model with no bounds check, so model_paths needs at
        // least as many entries as requests.
        return upscale_file(manager, model_paths[i], cache_dir, r, cancel, i, emit);
      },
      batch_emit);
}

// Leaves the caller's image unchanged and, unlike upscale_file, does not look at the flag itself
// after the enlargement.
Cancellable<UpscaledImage> upscale_rgba(UpscaleManager& manager, const std::filesystem::path& model_path,
                                        const std::optional<std::filesystem::path>& /*cache_dir*/,
                                        const imaging::RgbaImage& image, UpscaleScale scale, const CancelFlag& cancel,
                                        const TileProgress& on_progress) {
  return manager.with_session(
      model_path, [&](models::InferenceSession& session, const std::string& provider) -> Cancellable<UpscaledImage> {
        return UpscaledImage{TRY_STEP(upscale_with_session(session, image, scale, cancel, on_progress)), provider};
      });
}

}  // namespace velmora::upscale
