#include "removebg/removebg.h"

#include <chrono>

#include "core/batch.h"
#include "core/source_file.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/model_source.h"
#include "imaging/output.h"
#include "models/installed.h"

namespace velmora::removebg {
namespace {

std::vector<RemoveBgWarning> warnings_of(const imaging::ImageProps& props) {
  std::vector<RemoveBgWarning> out;
  if (props.frame_count > 1) out.push_back({WarningCode::MultiPage, std::to_string(props.frame_count)});
  if (props.bit_depth > 8) out.push_back({WarningCode::BitDepth, std::to_string(props.bit_depth)});
  return out;
}

}  // namespace

Cancellable<RemoveBgOutcome> remove_bg_file_with_manager(RemoveBgManager& manager, const std::filesystem::path& model,
                                                         const RemoveBgRequest& request, const CancelFlag& cancel) {
  const auto start = std::chrono::steady_clock::now();
  const ResolvedPath input = resolve_path(request.input);
  const ResolvedPath output = resolve_path(request.output);
  if (same_file(input, output)) return fail("refusing to overwrite the source image");
  // Neither the file's bytes nor, after the cutout, the decoded source is needed again: each goes
  // as soon as it is done with, which keeps the peak of a large photo near two rasters.
  auto [decoded, bytes_in] = TRY(imaging::read_model_source(input));
  auto& rgba = decoded.rgba;
  if (rgba.width == 0 || rgba.height == 0) return fail("invalid image dimensions ({}x{})", rgba.width, rgba.height);
  if (is_cancelled(cancel)) return stopped();
  auto warnings = warnings_of(decoded.props);
  auto cut = TRY(manager.cutout_rgba(model, rgba));
  imaging::PixelBytes().swap(rgba.pixels);
  if (is_cancelled(cancel)) return stopped();
  const auto png = TRY(imaging::encode_png_bytes(cut.image));
  const auto written = TRY(imaging::write_output_file(output, png, request.overwrite));
  RemoveBgOutcome o;
  o.input = request.input;
  o.output = models::path_text(written);
  o.source_format = decoded.props.format;
  o.bytes_in = bytes_in;
  o.bytes_out = png.size();
  o.width = rgba.width, o.height = rgba.height;
  o.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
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
        return remove_bg_file_with_manager(manager, r.model, r.request, cancel);
      },
      emit);
}

}  // namespace velmora::removebg
