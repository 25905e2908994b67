/*
 * Renders an outlined image and either writes it to a file or returns it as PNG bytes for the
 * clipboard. Both paths get their input from find_or_prepare, which takes the manager's prepared
 * copy when there is one and otherwise prepares the image anew, and then pass it to
 * render_outline. The file path adds the checks on target and format, the encoding, the write and
 * a summary of the result, with cancellation tested between the costly steps.
 */
#include "outline/export.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/paths.h"
#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "models/installed.h"
#include "outline/prepare.h"
#include "outline/render.h"

namespace velmora::outline {
namespace {

// `cached` records where the image came from and ends up as reused_cache in the outcome.
struct Found {
  PreparedOutline prepared;
  bool cached = false;
};

// A freshly prepared image goes to the caller alone and isn't stored in the manager here, so a
// repeated export without a prepared entry does the work again.
Result<Found> find_or_prepare(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                              const std::optional<std::filesystem::path>& model, const std::string& input,
                              const OutlineConfig& config) {
  if (auto hit = manager.find_prepared(make_key(input, config.auto_cutout, config.denoise, config.smoothness)))
    return Found{std::move(*hit), true};
  auto fresh =
      TRY(prepare_outline_canvas(removebg, model, input, config.smoothness, config.auto_cutout, config.denoise));
  return Found{std::move(fresh), false};
}

}  // namespace

std::string clipboard_file_name() { return fmt::format("clipboard-{}.png", next_file_number()); }

Cancellable<OutlineExportOutcome> export_outline_file(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                                                      const std::optional<std::filesystem::path>& model,
                                                      const OutlineExportRequest& request, const CancelFlag& cancel) {
  const imaging::Stopwatch clock;
  // Settled before any image work, so an unusable output path, such as the source itself, fails
  // early.
  const auto target = TRY(imaging::output_target(resolve_path(request.input), resolve_path(request.output),
                                                 request.overwrite, "output path must not overwrite the source image"));
  if (is_cancelled(cancel)) return stopped();
  auto found = TRY(find_or_prepare(manager, removebg, model, request.input, request.config));
  if (is_cancelled(cancel)) return stopped();
  const auto image = render_outline(found.prepared, request.config);
  // A transparent sticker keeps its transparency: PNG whatever the name or the format asked.
  const auto format =
      request.config.background_mode == OutlineBackgroundMode::Solid ? request.format : imaging::OutputFormat::Png;
  // Checked against the final format, after the possible switch to PNG, and on the rendered size,
  // which is what the encoder receives.
  TRY(imaging::validate_format_dimensions(format, image.width, image.height));
  // The background is a styling choice: a colour that does not parse flattens onto white. No ICC
  // profile and no EXIF go out.
  const auto out = TRY(imaging::make_output_record(format, request.quality, request.config.background_color,
                                                   imaging::BackgroundRule::WhiteIfInvalid));
  const auto encoded = TRY(imaging::reencode(out, image));
  const auto& bytes = encoded.bytes;
  // The last chance to stop: cancelling up to here leaves no output file, while a later request no
  // longer prevents the write.
  if (is_cancelled(cancel)) return stopped();
  const auto written = TRY(imaging::write_output_file(target, bytes));
  OutlineExportOutcome o;
  o.input = request.input;
  // Reports the path the write returned, which callers should use instead of the one they
  // requested.
  o.output = models::path_text(written);
  o.source_format = found.prepared.source_format;
  o.output_format = format;
  // Source size and format come from the prepared image, so they are filled in on a cache hit too.
  o.bytes_in = found.prepared.bytes_in;
  o.bytes_out = bytes.size();
  o.source_width = found.prepared.source_width, o.source_height = found.prepared.source_height;
  o.width = image.width, o.height = image.height;
  o.elapsed_ms = clock.elapsed_ms();
  o.reused_cache = found.cached;
  return o;
}

// Takes no cancel flag and the output is PNG whatever the background mode, since the request's
// result is a picture to paste, not a file in a chosen format.
Result<imaging::Bytes> render_for_clipboard(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                                            const std::optional<std::filesystem::path>& model,
                                            const OutlineCopyRequest& request) {
  auto found = TRY(find_or_prepare(manager, removebg, model, request.input, request.config));
  return imaging::encode_png_bytes(render_outline(found.prepared, request.config));
}

}  // namespace velmora::outline
