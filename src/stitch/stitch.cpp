/*
 * Turns a stitch request into encoded bytes, written to a file or returned as a PNG for the
 * clipboard. Both paths start a clock, build a CanvasSpec, compose, encode and fill a result; a
 * failing step ends the call with its error. The file path composes a JPEG into the RGB raster and
 * other formats into the RGBA one, and the encoder must be given that same raster. The clipboard
 * names share one process-wide counter.
 */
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
#include "imaging/reencode.h"
#include "stitch/compose.h"

namespace velmora::stitch {

namespace fs = std::filesystem;

namespace {

// Shared by every clipboard render of the process, so that two renders in one millisecond
// still get two names.
std::atomic<std::uint64_t> clipboard_sequence{0};

std::uint64_t unix_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A system clock set before 1970 gives a negative count, which the cast would turn into a huge
  // number.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace

Result<StitchResult> stitch_to_file(const StitchRequest& request) {
  const imaging::Stopwatch clock;
  const ResolvedPath output = resolve_path(request.output);
  // Runs before composing, so a clash costs no decoding, and the overwrite flag does not lift it.
  for (const StitchSlot& slot : request.slots)
    if (same_file(resolve_path(slot.input), output)) return fail("output path must not overwrite a source image");

  const CanvasSpec spec{request.canvas_width, request.canvas_height, request.background, request.transparent_background,
                        request.format};
  const bool jpeg = request.format == imaging::OutputFormat::Jpeg;
  StitchCanvas canvas = TRY(jpeg ? compose_jpeg_canvas(spec, request.slots) : compose_canvas(spec, request.slots));
  // The canvas is already filled with the background (a JPEG's is RGB): nothing is flattened here.
  const auto record = TRY(imaging::make_output_record(request.format, request.quality, std::nullopt));
  const std::uint32_t width = spec.width, height = spec.height;
  const auto encoded = TRY(jpeg ? imaging::reencode(record, canvas.rgb) : imaging::reencode(record, canvas.image));
  const auto& bytes = encoded.bytes;
  const fs::path written = TRY(imaging::write_output_file(output, bytes, request.overwrite));

  StitchResult out;
  out.output = text::to_valid_utf8(written.string());
  out.format = request.format;
  out.width = width;
  out.height = height;
  out.bytes_out = bytes.size();
  out.slot_count = request.slots.size();
  out.quality = encoded.quality;
  out.lossless = encoded.lossless;
  out.elapsed_ms = clock.elapsed_ms();
  out.warnings = std::move(canvas.warnings);
  return out;
}

std::string clipboard_file_name() {
  // fetch_add gives each caller its own number, even when threads call at once.
  return fmt::format("stitch-{}-{}.png", unix_ms(), clipboard_sequence.fetch_add(1));
}

Result<ClipboardRender> render_for_clipboard(const StitchClipboardRequest& request) {
  const imaging::Stopwatch clock;
  const CanvasSpec spec{request.canvas_width, request.canvas_height, request.background, request.transparent_background,
                        imaging::OutputFormat::Png};
  // Stays alive through the encoding, because it also holds the permit for the memory in use.
  const StitchCanvas canvas = TRY(compose_canvas(spec, request.slots));
  ClipboardRender render;
  render.png = TRY(imaging::encode_png_bytes(canvas.image));
  render.result = {canvas.image.width, canvas.image.height, request.slots.size(), clock.elapsed_ms()};
  return render;
}

}  // namespace velmora::stitch
