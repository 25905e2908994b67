/*
 * Turns a mockup request into encoded bytes, written to a file or returned for the clipboard. For
 * a file, the output path is first compared with the pictures the request names, then the scene is
 * rendered, its dimensions are checked against the format, and it is encoded and written. The
 * clipboard path shares the render and encode steps but skips the path checks, since it writes no
 * file here. A non-empty slot list takes the place of the single device and screen background in
 * the config.
 */
#include "mockup/export.h"

#include <atomic>
#include <system_error>

#include "core/paths.h"
#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "imaging/source_format.h"

namespace velmora::mockup {

namespace fs = std::filesystem;

namespace {

// Atomic, so calls from several threads still get different numbers; counting starts at 1 again in
// each process.
std::atomic<std::uint64_t> clipboard_counter{1};

// Every picture file the render reads besides the screenshots: canvas and screen backdrops.
std::vector<std::string> background_images(const MockupExportRequest& request) {
  std::vector<std::string> paths;
  auto add = [&](const MockupBackgroundConfig& b) {
    if (b.mode == MockupBackgroundMode::Image && b.image_path) paths.push_back(*b.image_path);
  };
  add(request.config.background);
  if (request.slots && !request.slots->empty()) {
    for (const auto& slot : *request.slots) add(slot.screen_background);
  } else {
    add(request.config.screen_background);
  }
  return paths;
}

// Compares resolved paths through same_file, not the raw strings. The main input is checked even
// when slots are given, and a match with any picture ends the export with an error.
Status refuse_inputs(const MockupExportRequest& request, const ResolvedPath& output) {
  if (same_file(resolve_path(request.input), output))
    return fail("Refusing to overwrite the original screenshot in place");
  if (request.slots)
    for (const auto& slot : *request.slots)
      if (same_file(resolve_path(slot.input), output))
        return fail("Refusing to overwrite an input screenshot in place");
  for (const auto& path : background_images(request))
    if (same_file(resolve_path(path), output)) return fail("Refusing to overwrite the background image in place");
  return {};
}

// A PNG keeps its transparency with the colour of clear pixels zeroed; a JPEG flattens onto white.
Result<imaging::Bytes> encode(RgbaImage& image, imaging::OutputFormat format, std::uint8_t quality) {
  if (format == imaging::OutputFormat::Png) imaging::clear_transparent_colour(image);
  const auto out = TRY(imaging::make_output_record(format, quality, std::nullopt));
  return TRY(imaging::reencode(out, image)).bytes;
}

}  // namespace

// Returns one selection per slot in slot order, repeats included. An empty slot list is treated
// like an absent one and gives the config's single device.
std::vector<MockupDeviceSelection> request_selections(const MockupConfig& config,
                                                      const std::optional<std::vector<MockupRenderSlot>>& slots) {
  std::vector<MockupDeviceSelection> out;
  if (slots && !slots->empty()) {
    for (const auto& slot : *slots) out.push_back(slot.device);
  } else {
    out.push_back(config.device);
  }
  return out;
}

Result<MockupExportResult> export_mockup_file(MockupManager& manager, const MockupExportRequest& request,
                                              const ResolvedAssets& assets) {
  const imaging::Stopwatch clock;
  const ResolvedPath output = resolve_path(request.output);
  // This has to come before the write, and being ahead of the render it also spares the work when
  // the output is refused.
  TRY(refuse_inputs(request, output));
  auto rendered = TRY(render_scene_from_inputs(manager, request.input, request.config, request.slots, assets));
  // A transparent canvas forces PNG whatever format was requested, because JPEG has no alpha
  // channel. A JPEG request with a transparent background is thus encoded, and reported in
  // output_format, as PNG.
  const auto format =
      request.config.background.mode == MockupBackgroundMode::Transparent ? imaging::OutputFormat::Png : request.format;
  // The check uses the rendered size, which is known only once the scene exists.
  TRY(imaging::validate_format_dimensions(format, rendered.image.width, rendered.image.height));
  const auto bytes = TRY(encode(rendered.image, format, request.quality));
  const fs::path written = TRY(imaging::write_output_file(output, bytes, request.overwrite));
  MockupExportResult result;
  result.input = request.input;
  // Reports the path the writer returned, not the one requested, made valid UTF-8 for the JSON
  // answer.
  result.output = text::to_valid_utf8(written.string());
  result.source_format = rendered.source_format;
  result.output_format = format;
  result.width = rendered.image.width;
  result.height = rendered.image.height;
  result.bytes_in = rendered.bytes_in;
  result.bytes_out = bytes.size();
  result.elapsed_ms = clock.elapsed_ms();
  return result;
}

Result<imaging::Bytes> render_for_clipboard(MockupManager& manager, const MockupCopyRequest& request,
                                            const ResolvedAssets& assets) {
  auto rendered = TRY(render_scene_from_inputs(manager, request.input, request.config, request.slots, assets));
  return encode(rendered.image, imaging::OutputFormat::Png, 100);
}

std::string clipboard_file_name() { return fmt::format("mockup-clip-{}.png", clipboard_counter.fetch_add(1)); }

}  // namespace velmora::mockup
