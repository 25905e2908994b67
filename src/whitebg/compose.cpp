/*
 * Places a cut-out subject on a plain canvas and returns an opaque image. The path is: parse the
 * colour, cut out the background if needed, crop to the visible subject, choose the canvas, scale
 * and centre the subject, then blend it with the background and an optional shadow. The steps pass
 * whole images along and share no state. Cancellation is polled between the slow steps, so a stop
 * takes effect after the running step has ended.
 */
#include "whitebg/compose.h"

#include <algorithm>
#include <cstring>

#include "imaging/hex_color.h"
#include "imaging/resample.h"
#include "removebg/manager.h"
#include "whitebg/shadow.h"

namespace velmora::whitebg {
namespace {

std::uint8_t to_byte(float c) { return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 255.0f) + 0.5f); }

imaging::RgbaImage opaque_rgba(const imaging::RgbImage& rgb) {
  auto out = imaging::RgbaImage::uninitialised(rgb.width, rgb.height);
  const std::size_t n = std::size_t{rgb.width} * rgb.height;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(&out.pixels[i * 4], &rgb.pixels[i * 3], 3);
    out.pixels[i * 4 + 3] = 255;
  }
  return out;
}

ShadowLight light_of(const Framing& f) {
  return {f.light_azimuth, f.light_elevation, f.shadow_intensity, f.shadow_softness};
}

}  // namespace

// Finds the smallest box around the pixels whose alpha reaches kSubjectAlpha, then copies it row
// by row. Fainter pixels inside the box are kept; those outside are lost, so a weak halo does not
// enlarge the subject.
Result<imaging::RgbaImage> crop_to_subject(const imaging::RgbaImage& image) {
  const std::uint32_t w = image.width, h = image.height;
  // Starts as an inverted box, which the first hit turns into a real one.
  std::uint32_t min_x = w, min_y = h, max_x = 0, max_y = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = &image.pixels[std::size_t{y} * w * 4];
    for (std::uint32_t x = 0; x < w; ++x) {
      if (row[std::size_t{x} * 4 + 3] < kSubjectAlpha) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  // With no hit, min_x is still the width and exceeds max_x. A zero-width image would leave both
  // at 0, which is why the sizes are tested as well.
  if (w == 0 || h == 0 || min_x > max_x) return fail("No foreground subject detected after cutout");
  const std::uint32_t cw = max_x - min_x + 1, ch = max_y - min_y + 1;
  auto out = imaging::RgbaImage::uninitialised(cw, ch);
  for (std::uint32_t y = 0; y < ch; ++y)
    std::memcpy(&out.pixels[std::size_t{y} * cw * 4], &image.pixels[(std::size_t{min_y + y} * w + min_x) * 4],
                std::size_t{cw} * 4);
  return out;
}

CanvasSize canvas_size(CanvasPreset preset, std::uint32_t source_width, std::uint32_t source_height) {
  switch (preset) {
    case CanvasPreset::Square1200: return {1200, 1200};
    case CanvasPreset::Square800: return {800, 800};
    case CanvasPreset::Square2000: return {2000, 2000};
    case CanvasPreset::Portrait34: return {1200, 1600};
    case CanvasPreset::Original: break;
  }
  // Original keeps the source size, raised to at least 1 so that later divisions and allocations
  // have a real canvas.
  return {std::max(source_width, 1u), std::max(source_height, 1u)};
}

// Scales the subject to fit within the given share of both canvas sides, keeping its proportions,
// then centres and shifts it. A 600 × 300 subject on 1200 × 1200 at ratio 0.8 gets the scale
// min(1.6, 3.2) = 1.6, so 960 × 480 at (120, 360). An offset of 0.1 moves it by 120 px more.
Placement place_subject(std::uint32_t sw, std::uint32_t sh, CanvasSize canvas, float content_ratio, float offset_x,
                        float offset_y) {
  const auto W = static_cast<float>(canvas.width), H = static_cast<float>(canvas.height);
  const float r = std::clamp(content_ratio, 0.2f, 0.95f);
  const float scale =
      std::min(r * W / static_cast<float>(std::max(sw, 1u)), r * H / static_cast<float>(std::max(sh, 1u)));
  // The floor of 1 keeps a very thin subject from rounding away to nothing.
  const float tw = std::max(round_half_away(static_cast<float>(sw) * scale), 1.0f);
  const float th = std::max(round_half_away(static_cast<float>(sh) * scale), 1.0f);
  const float ox = std::clamp(offset_x, -0.5f, 0.5f), oy = std::clamp(offset_y, -0.5f, 0.5f);
  return {ox * W + (W - tw) * 0.5f, oy * H + (H - th) * 0.5f, tw, th};
}

// Returns a canvas-sized layer, transparent outside the subject. Parts that fall beyond the canvas
// are cut off, which offsets can cause.
Result<imaging::RgbaImage> resize_subject(const imaging::RgbaImage& subject, CanvasSize canvas,
                                          const Placement& placement) {
  const auto tw = static_cast<std::uint32_t>(std::max(round_half_away(placement.tw), 1.0f));
  const auto th = static_cast<std::uint32_t>(std::max(round_half_away(placement.th), 1.0f));
  imaging::RgbaImage resized;
  const imaging::RgbaImage* placed = &subject;
  if (tw != subject.width || th != subject.height) {
    // The buffer must match its stated size before the resampler reads it.
    if (subject.pixels.size() != std::size_t{subject.width} * subject.height * 4 || subject.width == 0)
      return fail("subject buffer error: {}", "the buffer does not hold the subject's size");
    auto r = imaging::resample(subject, tw, th);
    if (!r) return fail("subject resize failed: {}", r.error());
    resized = std::move(*r);
    placed = &resized;
  }
  imaging::RgbaImage layer;
  layer.width = canvas.width, layer.height = canvas.height;
  layer.pixels.assign(std::size_t{canvas.width} * canvas.height * 4, 0);
  // Signed, because a shifted subject may start left of or above the canvas.
  const auto x0 = static_cast<std::int64_t>(round_half_away(placement.x));
  const auto y0 = static_cast<std::int64_t>(round_half_away(placement.y));
  // The visible columns once, then a copy per visible row.
  const std::int64_t left = std::max<std::int64_t>(x0, 0);
  const std::int64_t right = std::min<std::int64_t>(x0 + placed->width, canvas.width);
  // No visible column remains, so the layer stays transparent. Leaving here also keeps the copy
  // length below from going negative.
  if (left >= right) return layer;
  for (std::uint32_t j = 0; j < placed->height; ++j) {
    const std::int64_t y = y0 + j;
    if (y < 0 || y >= std::int64_t{canvas.height}) continue;
    // With x0 = -50 and a subject 400 wide, columns 0 to 349 of the canvas are filled, starting at
    // subject column 50.
    std::memcpy(&layer.pixels[(static_cast<std::size_t>(y) * canvas.width + static_cast<std::size_t>(left)) * 4],
                &placed->pixels[(std::size_t{j} * placed->width + static_cast<std::size_t>(left - x0)) * 4],
                static_cast<std::size_t>(right - left) * 4);
  }
  return layer;
}

// Blends with straight, not premultiplied, alpha. Black at alpha 51 over white gives 0.8 × 255 +
// 0.2 × 0 = 204.
imaging::RgbImage composite_without_shadow(const imaging::RgbaImage& layer, imaging::Rgb background) {
  auto out = imaging::RgbImage::uninitialised(layer.width, layer.height);
  const float bg[3] = {float(background.r), float(background.g), float(background.b)};
  const std::size_t n = std::size_t{layer.width} * layer.height;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &layer.pixels[i * 4];
    const float a = static_cast<float>(p[3]) / 255.0f;
    for (int c = 0; c < 3; ++c) out.pixels[i * 3 + c] = to_byte((1 - a) * bg[c] + a * static_cast<float>(p[c]));
  }
  return out;
}

// The shadow darkens the background before the subject is laid over it, so opaque subject pixels
// are untouched. On white, a strength of 0.5 under alpha 0 gives 127.5, stored as 128. `shadow`
// must hold one value per layer pixel, in the same row order.
imaging::RgbImage composite_with_shadow(const imaging::RgbaImage& layer, const std::vector<float>& shadow,
                                        imaging::Rgb background) {
  auto out = imaging::RgbImage::uninitialised(layer.width, layer.height);
  const float bg[3] = {float(background.r), float(background.g), float(background.b)};
  const std::size_t n = std::size_t{layer.width} * layer.height;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &layer.pixels[i * 4];
    const float a = static_cast<float>(p[3]) / 255.0f;
    const float s = std::clamp(shadow[i], 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
      out.pixels[i * 3 + c] = to_byte((1 - a) * ((1 - s) * bg[c]) + a * static_cast<float>(p[c]));
  }
  return out;
}

// The shadow is rendered from the unscaled subject plus the placement, so both must be the same
// ones the layer was built from, or shadow and subject would drift apart.
Cancellable<imaging::RgbImage> compose(const imaging::RgbaImage& subject, CanvasSize canvas, const Framing& framing,
                                       imaging::Rgb background, const CancelFlag& cancel) {
  const Placement placement =
      place_subject(subject.width, subject.height, canvas, framing.content_ratio, framing.offset_x, framing.offset_y);
  const auto layer = TRY(resize_subject(subject, canvas, placement));
  if (framing.shadow_mode == ShadowMode::None) return composite_without_shadow(layer, background);
  const auto shadow = render_flat_lay_shadow(subject, canvas, placement, light_of(framing));
  // The shadow has just been computed in full; a stop here saves the final blend.
  if (is_cancelled(cancel)) return stopped();
  return composite_with_shadow(layer, shadow, background);
}

// `alpha_ready` says that the source already carries its cutout, so no model runs. Without a
// cutout the source's own alpha decides what the subject is, and `manager` and `model_path` may
// then be empty.
Cancellable<imaging::RgbaImage> process_white_bg_rgba(removebg::RemoveBgManager* manager,
                                                      const std::optional<std::filesystem::path>& model_path,
                                                      const std::optional<std::filesystem::path>& /*coreml_cache*/,
                                                      const imaging::RgbaImage& source, bool alpha_ready,
                                                      const WhiteBgStepConfig& config, const CancelFlag& cancel) {
  // Parsed first, so a bad colour fails before a model is run.
  const imaging::Rgb background = TRY(imaging::parse_hex_color(config.background_color));
  if (is_cancelled(cancel)) return stopped();
  std::optional<imaging::RgbaImage> cut;
  if (config.auto_cutout && !alpha_ready) {
    if (!manager) return fail("AI context unavailable for whiteBg cutout");
    if (!model_path) return fail("AI cutout model '{}' is not downloaded yet", kDefaultModelId);
    cut = TRY(manager->cutout_rgba(*model_path, source)).image;
  }
  if (is_cancelled(cancel)) return stopped();
  const auto subject = TRY(crop_to_subject(cut ? *cut : source));
  // Frees the full-size cutout before the canvas layers are allocated; the cropped copy is enough
  // from here on.
  cut.reset();
  // Uses the size of the source rather than of the crop, so the Original preset returns the
  // dimensions that came in.
  const CanvasSize canvas = canvas_size(config.canvas_preset, source.width, source.height);
  // The product is formed in 64 bits: 70000 × 70000 would overflow 32 bits and could slip under
  // the limit. The check precedes any canvas-sized allocation.
  if (std::uint64_t{canvas.width} * canvas.height > kCanvasPixelLimit)
    return fail("output dimensions {}x{} exceed the {}MP limit", canvas.width, canvas.height,
                kCanvasPixelLimit / 1'000'000);
  const auto composite = TRY_STEP(compose(subject, canvas, config, background, cancel));
  if (is_cancelled(cancel)) return stopped();
  return opaque_rgba(composite);
}

}  // namespace velmora::whitebg
