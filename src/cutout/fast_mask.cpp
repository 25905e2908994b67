/*
 * Produces small selection masks from decoder logits and wraps them as PNG data URLs.
 * hover_preview decodes a single point and thresholds the chosen candidate at grid size, while
 * predict_fast_mask unites the regions' logits, resamples them into soft alpha, then applies
 * inversion and brush strokes. Both finish in answer, which encodes the mask through mask_data_url
 * and base64 only if something is selected.
 */
#include "cutout/fast_mask.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cutout/decoder.h"
#include "cutout/strokes.h"
#include "imaging/encode.h"
#include "imaging/reencode.h"

namespace velmora::cutout {
namespace {

std::uint64_t ms_since(std::chrono::steady_clock::time_point start) { return imaging::elapsed_ms_since(start); }

bool any_set(std::span<const std::uint8_t> mask) {
  return std::any_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v > 0; });
}

Result<CutoutMaskResult> answer(std::span<const std::uint8_t> mask, std::uint32_t w, std::uint32_t h,
                                std::chrono::steady_clock::time_point start) {
  CutoutMaskResult out;
  // An all-zero or empty mask skips the PNG, so the result carries no URL and only the elapsed
  // time is set.
  if (any_set(mask)) {
    out.mask_data_url = TRY(mask_data_url(mask, w, h));
    out.has_selection = true;
  }
  out.elapsed_ms = ms_since(start);
  return out;
}

// Sampling positions along one axis: the lower cell, the upper cell and the fraction.
struct Tap {
  std::size_t lo, hi;
  float f;
};
// Maps the centre of each output pixel through the view into image pixels and on to the 256-cell
// grid; the 0.5 terms align pixel centres with cell centres. For a 1024-pixel image viewed whole
// at 512, cell is 0.25 and step 2, so i = 1 gives 0.25 × 3 - 0.5 = 0.25: cells 0 and 1, fraction
// 0.25. At i = 0 the position is -0.25 and is clamped to 0, which repeats the edge cell. `out`
// must not be 0, as step divides by it.
std::vector<Tap> taps(std::uint32_t image, std::uint32_t view_origin, std::uint32_t view_size, std::uint32_t out) {
  std::vector<Tap> t(out);
  const float cell = 256.0f / static_cast<float>(std::max<std::uint32_t>(image, 1));
  const float step = static_cast<float>(view_size) / static_cast<float>(out);
  for (std::uint32_t i = 0; i < out; ++i) {
    const float p = std::clamp(cell * (step * (i + 0.5f) + static_cast<float>(view_origin)) - 0.5f, 0.0f, 255.0f);
    const auto lo = static_cast<std::size_t>(std::floor(p));
    t[i] = {lo, std::min<std::size_t>(lo + 1, 255), p - static_cast<float>(lo)};
  }
  return t;
}

}  // namespace

std::uint8_t logit_alpha(float v) {
  // NaN fails both comparisons below and would otherwise reach the integer cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= 0.35f) return 255;
  if (v <= -0.35f) return 0;
  const float t = (v + 0.35f) / 0.7f;
  // A logit of 0 gives t = 0.5 and s = 0.5, and 127.5 + 0.5 truncates to 128, the lowest value
  // that binary_mask_from_alpha counts as set.
  const float s = t * t * (3.0f - 2.0f * t);
  return static_cast<std::uint8_t>(std::min(std::trunc(s * 255.0f + 0.5f), 255.0f));
}

std::vector<std::uint8_t> logits_to_alpha(std::span<const float> logits, std::uint32_t width, std::uint32_t height,
                                          const CutoutRect& view, std::uint32_t ow, std::uint32_t oh) {
  // A zero size or too few logits gives an empty vector, not an error, so callers must not assume
  // ow × oh values.
  if (ow == 0 || oh == 0 || logits.size() < kGridCells) return {};
  std::vector<std::uint8_t> out(std::size_t{ow} * oh);
  // When image, view and output all share the grid's scale, each output pixel falls exactly on one
  // cell and interpolation would return that cell's logit, so it is read directly.
  if (ow == view.width && oh == view.height && width == kGrid && height == kGrid && view.x + ow <= kGrid &&
      view.y + oh <= kGrid) {
    for (std::uint32_t j = 0; j < oh; ++j)
      for (std::uint32_t i = 0; i < ow; ++i)
        out[std::size_t{j} * ow + i] = logit_alpha(logits[std::size_t{view.y + j} * kGrid + view.x + i]);
    return out;
  }
  // Columns and rows are sampled independently, so the positions are worked out once per axis and
  // not once per pixel.
  const auto cols = taps(width, view.x, view.width, ow);
  const auto rows = taps(height, view.y, view.height, oh);
  for (std::uint32_t j = 0; j < oh; ++j) {
    const float* r0 = logits.data() + rows[j].lo * kGrid;
    const float* r1 = logits.data() + rows[j].hi * kGrid;
    const float fy = rows[j].f;
    for (std::uint32_t i = 0; i < ow; ++i) {
      const auto& c = cols[i];
      const float top = r0[c.lo] + c.f * (r0[c.hi] - r0[c.lo]);
      const float bottom = r1[c.lo] + c.f * (r1[c.hi] - r1[c.lo]);
      // The logits are interpolated first and converted to alpha afterwards, so the soft edge is
      // shaped at output resolution and not blurred from 256 × 256 alpha values.
      out[std::size_t{j} * ow + i] = logit_alpha((1.0f - fy) * top + fy * bottom);
    }
  }
  return out;
}

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Three bytes become four characters of six bits. The test is written as i + 2 < size because
  // size - 2 would wrap for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int s : {18, 12, 6, 0}) out += kAlphabet[(v >> s) & 63];
  }
  // One or two leftover bytes are padded with '=' to a full group of four: the single byte 77
  // gives "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const unsigned v = (unsigned{bytes[i]} << 16) | (rest == 2 ? unsigned{bytes[i + 1]} << 8 : 0u);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> mask_data_url(std::span<const std::uint8_t> mask, std::uint32_t width, std::uint32_t height) {
  auto image = imaging::RgbaImage::uninitialised(width, height);
  const std::size_t n = std::size_t{width} * height;
  for (std::size_t i = 0; i < n; ++i) {
    // Cells beyond the end of a short mask become transparent, so the image is fully written
    // whatever the mask's length.
    const std::uint8_t m = i < mask.size() ? mask[i] : 0;
    const std::uint8_t c = m > 0 ? 255 : 0;
    image.pixels[i * 4] = image.pixels[i * 4 + 1] = image.pixels[i * 4 + 2] = c;
    image.pixels[i * 4 + 3] = m;
  }
  auto png = imaging::encode_png_bytes(image);
  if (!png) return fail("mask PNG write failed: {}", png.error());
  return "data:image/png;base64," + base64(*png);
}

Result<CutoutMaskResult> hover_preview(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                       const CutoutHoverRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const auto view = TRY(manager.view(request.session_id));
  const CutoutPoint point{request.x, request.y, 1};
  auto logits = TRY(manager.decoder().use(
      decoder_model, [&](models::InferenceSession& session, const std::string&) -> Result<std::vector<float>> {
        const auto d =
            TRY(run_sam_decoder(session, *view.embeddings, view.width, view.height, std::span(&point, 1), {}));
        const auto best = chosen_logits(d, MaskLevel::Auto);
        // chosen_logits returns a span into `d`, which ends with this lambda, so the logits are
        // copied out.
        return std::vector<float>(best.begin(), best.end());
      }));
  const auto mask = binary_mask_from_logits(logits);
  // The mask stays 256 × 256 whatever the image's proportions, because the grid covers the whole
  // image.
  return answer(mask, kGrid, kGrid, start);
}

Result<CutoutMaskResult> predict_fast_mask(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                           const CutoutPredictRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const auto uni = TRY(union_region_logits(manager, decoder_model, request.session_id, request.regions));
  // Without logits, Keep strokes or inversion nothing can become selected, so no mask is built.
  if (!uni.logits && !any_stroke(request.strokes, BrushMode::Keep) && !request.invert) return answer({}, 0, 0, start);
  const std::uint32_t w = uni.width, h = uni.height;
  const float side = static_cast<float>(std::clamp<std::uint32_t>(request.mask_long_side.value_or(256), 256, 2048));
  // The scale is capped at 1, so a small image is never enlarged. A 4000 × 3000 image at the
  // default 256 gives 0.064 and a 256 × 192 mask.
  const float scale = std::min(side / static_cast<float>(std::max({w, h, 1u})), 1.0f);
  const auto size = [&](std::uint32_t n) {
    // The lower bound of 1 keeps very thin images valid: 5000 × 5 scales to a height of 0.256,
    // which rounds to 0 and is raised to 1.
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::round(static_cast<float>(n) * scale)), 1,
                                     std::max(n, 1u));
  };
  const std::uint32_t mw = size(w), mh = size(h);
  std::vector<std::uint8_t> mask = uni.logits ? logits_to_alpha(*uni.logits, w, h, CutoutRect{0, 0, w, h}, mw, mh)
                                              : std::vector<std::uint8_t>(std::size_t{mw} * mh, 0);
  // Inversion comes before the strokes, so that brush marks act on the inverted selection and are
  // not inverted themselves.
  if (request.invert)
    for (auto& v : mask) v = static_cast<std::uint8_t>(255 - v);
  paint_strokes(request.strokes, w, h, mw, mh, mask, 0.0f, 0.0f);
  return answer(mask, mw, mh, start);
}

}  // namespace velmora::cutout
