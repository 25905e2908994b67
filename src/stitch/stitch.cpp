#include "stitch/stitch.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>

#include "core/paths.h"
#include "core/text.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "stitch/compose.h"

namespace velmora::stitch {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kMinQuality = 10;
constexpr std::uint8_t kMaxQuality = 100;

// Shared by every clipboard render of the process, so that two renders in one millisecond
// still get two names.
std::atomic<std::uint64_t> clipboard_sequence{0};

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

std::uint64_t unix_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

Result<imaging::Bytes> encode(const StitchCanvas& canvas, imaging::OutputFormat format, std::uint8_t quality) {
  switch (format) {
    case imaging::OutputFormat::Png: return imaging::encode_png_bytes(canvas.image);
    case imaging::OutputFormat::Webp: return imaging::encode_webp_bytes(canvas.image, quality);
    case imaging::OutputFormat::Jpeg: return imaging::encode_jpeg_bytes(canvas.rgb, quality);
  }
  return fail("unknown output format");
}

}  // namespace

Result<StitchResult> stitch_to_file(const StitchRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const ResolvedPath output = resolve_path(request.output);
  for (const StitchSlot& slot : request.slots)
    if (same_file(resolve_path(slot.input), output)) return fail("output path must not overwrite a source image");

  const CanvasSpec spec{request.canvas_width, request.canvas_height, request.background,
                        request.transparent_background, request.format};
  const bool jpeg = request.format == imaging::OutputFormat::Jpeg;
  StitchCanvas canvas = TRY(jpeg ? compose_jpeg_canvas(spec, request.slots) : compose_canvas(spec, request.slots));
  const std::uint8_t quality = std::clamp(request.quality, kMinQuality, kMaxQuality);
  const std::uint32_t width = spec.width, height = spec.height;
  const auto bytes = TRY(encode(canvas, request.format, quality));
  const fs::path written = TRY(imaging::write_output_file(output, bytes, request.overwrite));

  const bool lossless = request.format == imaging::OutputFormat::Png;
  StitchResult out;
  out.output = text::to_valid_utf8(written.string());
  out.format = request.format;
  out.width = width;
  out.height = height;
  out.bytes_out = bytes.size();
  out.slot_count = request.slots.size();
  out.quality = lossless ? std::nullopt : std::optional<std::uint8_t>(quality);
  out.lossless = lossless;
  out.elapsed_ms = elapsed_ms(start);
  out.warnings = std::move(canvas.warnings);
  return out;
}

std::string clipboard_file_name() {
  return fmt::format("stitch-{}-{}.png", unix_ms(), clipboard_sequence.fetch_add(1));
}

Result<ClipboardRender> render_for_clipboard(const StitchClipboardRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const CanvasSpec spec{request.canvas_width, request.canvas_height, request.background,
                        request.transparent_background, imaging::OutputFormat::Png};
  const StitchCanvas canvas = TRY(compose_canvas(spec, request.slots));
  ClipboardRender render;
  render.png = TRY(imaging::encode_png_bytes(canvas.image));
  render.result = {canvas.image.width, canvas.image.height, request.slots.size(), elapsed_ms(start)};
  return render;
}

}  // namespace velmora::stitch
