#include "outline/export.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/paths.h"
#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/hex_color.h"
#include "imaging/output.h"
#include "models/installed.h"
#include "outline/prepare.h"
#include "outline/render.h"

namespace velmora::outline {
namespace {

struct Found {
  PreparedOutline prepared;
  bool cached = false;
};

Result<Found> find_or_prepare(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                              const std::optional<std::filesystem::path>& model, const std::string& input,
                              const OutlineConfig& config) {
  if (auto hit = manager.find_prepared(make_key(input, config.auto_cutout, config.denoise, config.smoothness)))
    return Found{std::move(*hit), true};
  auto fresh =
      TRY(prepare_outline_canvas(removebg, model, input, config.smoothness, config.auto_cutout, config.denoise));
  return Found{std::move(fresh), false};
}

Result<imaging::Bytes> encode(const imaging::RgbaImage& image, imaging::OutputFormat format, std::uint8_t quality,
                              const std::string& background) {
  switch (format) {
    case imaging::OutputFormat::Webp: return imaging::encode_webp_bytes(image, quality);
    case imaging::OutputFormat::Jpeg: {
      const imaging::Rgb bg = imaging::parse_hex_color(background).value_or(imaging::kWhite);
      return imaging::encode_jpeg_bytes(image, bg, quality);
    }
    case imaging::OutputFormat::Png: break;
  }
  return imaging::encode_png_bytes(image);
}

}  // namespace

std::string clipboard_file_name() { return fmt::format("clipboard-{}.png", next_file_number()); }

Cancellable<OutlineExportOutcome> export_outline_file(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                                                      const std::optional<std::filesystem::path>& model,
                                                      const OutlineExportRequest& request, const CancelFlag& cancel) {
  const auto start = std::chrono::steady_clock::now();
  const ResolvedPath input = resolve_path(request.input);
  const ResolvedPath output = resolve_path(request.output);
  if (same_file(input, output)) return fail("output path must not overwrite the source image");
  if (is_cancelled(cancel)) return stopped();
  auto found = TRY(find_or_prepare(manager, removebg, model, request.input, request.config));
  if (is_cancelled(cancel)) return stopped();
  const auto image = render_outline(found.prepared, request.config);
  // A transparent sticker keeps its transparency: PNG whatever the name or the format asked.
  const auto format =
      request.config.background_mode == OutlineBackgroundMode::Solid ? request.format : imaging::OutputFormat::Png;
  TRY(imaging::validate_format_dimensions(format, image.width, image.height));
  const auto quality = std::clamp<std::uint8_t>(request.quality, 10, 100);
  const auto bytes = TRY(encode(image, format, quality, request.config.background_color));
  if (is_cancelled(cancel)) return stopped();
  const auto written = TRY(imaging::write_output_file(output, bytes, request.overwrite));
  OutlineExportOutcome o;
  o.input = request.input;
  o.output = models::path_text(written);
  o.source_format = found.prepared.source_format;
  o.output_format = format;
  o.bytes_in = found.prepared.bytes_in;
  o.bytes_out = bytes.size();
  o.source_width = found.prepared.source_width, o.source_height = found.prepared.source_height;
  o.width = image.width, o.height = image.height;
  o.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  o.reused_cache = found.cached;
  return o;
}

Result<imaging::Bytes> render_for_clipboard(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                                            const std::optional<std::filesystem::path>& model,
                                            const OutlineCopyRequest& request) {
  auto found = TRY(find_or_prepare(manager, removebg, model, request.input, request.config));
  return imaging::encode_png_bytes(render_outline(found.prepared, request.config));
}

}  // namespace velmora::outline
