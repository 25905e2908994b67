/*
 * Builds the alpha mask of a selection over a render rectangle, together with the source pixels
 * that match it. The geometry is settled first, because the cache key, the cropped source and the
 * mask size all follow from it. The session's mask cache is read in one callback and filled in a
 * later one, with decoding, painting and matting done between them on local data. A cached mask
 * skips that middle part. When the request carries a generation, it is checked after decoding and
 * again before matting, so an outdated request ends early.
 */
#include "cutout/selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cutout/decoder.h"
#include "cutout/fast_mask.h"
#include "cutout/matte.h"
#include "cutout/postfilter.h"
#include "cutout/strokes.h"
#include "imaging/resample.h"

namespace velmora::cutout {
namespace {

// In source pixels, on each side and cut off at the image border: a view at x = 100 renders from
// 36, one at x = 40 from 0.
constexpr std::uint32_t kMargin = 64;

// Edge band as a fraction of an extent, held between two bounds in source pixels: Standard on an
// extent of 1000 gives 15, while an extent of 200 gives 3 and is raised to 5.
struct BandRow {
  float factor, least, most;
};
BandRow band_row(EdgeWidth w) {
  switch (w) {
    case EdgeWidth::Narrow: return {0.008f, 3, 12};
    case EdgeWidth::Wide: return {0.032f, 10, 44};
    case EdgeWidth::Standard: break;
  }
  return {0.015f, 5, 22};
}

// The result stays within 1 and `size`, so a tiny scale still yields a pixel: 0.001 of 300 rounds
// to 0 and becomes 1.
std::uint32_t scaled(float scale, std::uint32_t size) {
  const auto n = static_cast<std::uint32_t>(std::round(scale * static_cast<float>(size)));
  return std::min(std::max(n, 1u), size);
}

// Rectangle and output size belong to the key because one selection gives a different mask for
// each.
std::string cache_key(const std::string& selection, const CutoutRect& r, std::uint32_t w, std::uint32_t h) {
  return fmt::format("{}#{},{},{},{}@{}x{}", selection, r.x, r.y, r.width, r.height, w, h);
}

Result<std::shared_ptr<const imaging::RgbaImage>> prepare_source(const std::shared_ptr<const imaging::RgbaImage>& src,
                                                                 const RenderGeometry& g) {
  // With nothing to crop or scale, the session's image is shared instead of copied.
  const auto& r = g.render;
  if (r.x == 0 && r.y == 0 && r.width == src->width && r.height == src->height && g.out_w == src->width &&
      g.out_h == src->height)
    return src;
  imaging::RgbaImage copy;
  copy.width = r.width, copy.height = r.height;
  copy.pixels.resize(std::size_t{r.width} * r.height * 4);
  // Rows are copied singly: the source stride is the full image width, while the copy is packed to
  // the rectangle.
  for (std::uint32_t y = 0; y < r.height; ++y)
    std::memcpy(&copy.pixels[std::size_t{y} * r.width * 4], &src->pixels[(std::size_t{r.y + y} * src->width + r.x) * 4],
                std::size_t{r.width} * 4);
  if (g.out_w == r.width && g.out_h == r.height) return std::make_shared<const imaging::RgbaImage>(std::move(copy));
  auto resized = imaging::resample(copy, g.out_w, g.out_h, {.kernel = imaging::ResampleKernel::Bilinear});
  if (!resized) return fail("cutout render resize failed: {}", resized.error());
  if (resized->pixels.size() < std::size_t{g.out_w} * g.out_h * 4) return fail("cutout render buffer mismatch");
  return std::make_shared<const imaging::RgbaImage>(std::move(*resized));
}

// Also true for an empty vector.
bool all_zero(const std::vector<std::uint8_t>& m) {
  return std::all_of(m.begin(), m.end(), [](std::uint8_t v) { return v == 0; });
}

// A request without a generation always passes; otherwise any difference from the manager's
// counter ends it.
Status check_generation(const CutoutManager& manager, const SelectionParams& p) {
  if (p.generation && manager.refine_generation() != *p.generation) return fail("cutout refine superseded");
  return {};
}

}  // namespace

// For a 1000x800 image and the view {200, 100, 300, 200}, the render becomes {136, 36, 428, 328}.
// The default scale is then 1, and the view lies at (64, 64) in the 428x328 output.
RenderGeometry render_geometry(std::uint32_t width, std::uint32_t height, const std::optional<CutoutRect>& view,
                               std::optional<float> render_scale) {
  RenderGeometry g;
  // A zero dimension counts as 1, so that W - 1 and H - 1 below cannot wrap around.
  const std::uint32_t W = std::max(width, 1u), H = std::max(height, 1u);
  if (view) {
    const std::uint32_t x = std::min(view->x, W - 1), y = std::min(view->y, H - 1);
    g.view = {x, y, view->width == 0 ? 1 : std::min(view->width, W - x),
              view->height == 0 ? 1 : std::min(view->height, H - y)};
  } else {
    g.view = {0, 0, W, H};
  }
  g.whole_image = g.view.x == 0 && g.view.y == 0 && g.view.width == width && g.view.height == height;
  CutoutRect render = g.view;
  if (!g.whole_image) {
    const std::uint32_t left = g.view.x > kMargin ? g.view.x - kMargin : 0;
    const std::uint32_t top = g.view.y > kMargin ? g.view.y - kMargin : 0;
    const std::uint32_t right = std::min(g.view.x + g.view.width + kMargin, width);
    const std::uint32_t bottom = std::min(g.view.y + g.view.height + kMargin, height);
    render = {left, top, std::max(right > left ? right - left : 0u, 1u),
              std::max(bottom > top ? bottom - top : 0u, 1u)};
  }
  // Without a finite scale the longer render side is fitted into 1440 pixels and not enlarged:
  // 2880 gives 0.5.
  float scale = render_scale && std::isfinite(*render_scale)
                    ? *render_scale
                    : std::min(1440.0f / static_cast<float>(std::max({render.width, render.height, 1u})), 1.0f);
  scale = std::clamp(scale, 0.0f, 1.0f);
  g.render = render;
  g.out_w = scaled(scale, render.width);
  g.out_h = scaled(scale, render.height);
  if (g.whole_image) return g;
  g.cropped = true;
  // Taken from the rounded output size, not from `scale`, so the view lines up with the real
  // pixels: 101 pixels at 0.5 become 51, a factor of about 0.505.
  const float fx = static_cast<float>(g.out_w) / static_cast<float>(render.width);
  const float fy = static_cast<float>(g.out_h) / static_cast<float>(render.height);
  const auto offset = [](float f, std::uint32_t d, std::uint32_t out) {
    return std::min(static_cast<std::uint32_t>(std::round(f * static_cast<float>(d))), out > 0 ? out - 1 : 0);
  };
  const auto size = [](float f, std::uint32_t s, std::uint32_t out, std::uint32_t off) {
    const auto n = std::max(static_cast<std::uint32_t>(std::round(f * static_cast<float>(s))), 1u);
    return std::min(n, std::max(out - off, 1u));
  };
  g.view_in_output.x = offset(fx, g.view.x - render.x, g.out_w);
  g.view_in_output.y = offset(fy, g.view.y - render.y, g.out_h);
  g.view_in_output.width = size(fx, g.view.width, g.out_w, g.view_in_output.x);
  g.view_in_output.height = size(fy, g.view.height, g.out_h, g.view_in_output.y);
  return g;
}

std::vector<std::uint8_t> crop_mask(std::span<const std::uint8_t> mask, std::uint32_t width, std::uint32_t height,
                                    const CutoutRect& rect) {
  if (width == 0 || height == 0) return {};
  // A start beyond the image moves to its last column or row, which keeps the subtractions below
  // from wrapping.
  const std::uint32_t x = std::min(rect.x, width - 1), y = std::min(rect.y, height - 1);
  const std::uint32_t w = std::min(rect.width, width - x), h = std::min(rect.height, height - y);
  std::vector<std::uint8_t> out(std::size_t{w} * h);
  for (std::uint32_t r = 0; r < h; ++r) std::memcpy(&out[std::size_t{r} * w], &mask[std::size_t{y + r} * width + x], w);
  return out;
}

Result<SelectionRender> render_selection(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                         const std::filesystem::path& matte_model, const SelectionParams& p) {
  const auto selection = selection_key({p.regions, p.invert, p.strokes, p.refine_edges, p.edge_width});
  SelectionRender out;
  std::optional<std::vector<std::uint8_t>> cached;
  std::shared_ptr<const imaging::RgbaImage> source;
  std::string key;
  TRY(manager.with_session(p.session_id, [&](ImageSessionState& s) -> Status {
    const std::uint32_t W = s.source->width, H = s.source->height;
    out.geometry = render_geometry(W, H, p.view, p.render_scale);
    const auto& g = out.geometry;
    key = cache_key(selection, g.render, g.out_w, g.out_h);
    if (const auto* mask = s.selections.peek(key)) cached = *mask;
    // At full scale a partial view can be cut from a cached whole-image mask. At any other scale
    // the pixels would not correspond.
    if (!cached && !g.whole_image && g.out_w == g.render.width && g.out_h == g.render.height) {
      const auto full = cache_key(selection, CutoutRect{0, 0, W, H}, W, H);
      if (const auto* mask = s.selections.peek(full)) cached = crop_mask(*mask, W, H, g.render);
    }
    source = s.source;
    return {};
  }));
  const auto& g = out.geometry;
  out.source = TRY(prepare_source(source, g));
  const bool edge_strokes = any_stroke(p.strokes, BrushMode::Edge);
  if (cached) {
    if (!all_zero(*cached)) out.mask = std::move(*cached);
    // Repeats the conditions under which the mask was matted when it was built. The provider stays
    // unset on a cache hit.
    out.used_matting = p.refine_edges || edge_strokes;
    return out;
  }
  const auto uni = TRY(union_region_logits(manager, decoder_model, p.session_id, p.regions));
  // Here the mask would start at zero and no stroke would raise it, so the result goes back
  // without one.
  if (!uni.logits && !any_stroke(p.strokes, BrushMode::Keep) && !p.invert) return out;
  TRY(check_generation(manager, p));
  const BandRow row = band_row(p.edge_width);
  const float s = static_cast<float>(std::max(g.out_w, 1u)) / static_cast<float>(std::max(g.render.width, 1u));
  std::optional<float> extent;
  if (uni.logits) extent = selection_min_extent(uni.width, uni.height, *uni.logits);
  const float base = extent ? *extent : static_cast<float>(std::min(g.render.width, g.render.height));
  // The bounds apply in source pixels and the scale comes last: Standard with an extent of 1000 at
  // half size gives 15 * 0.5 = 7.5 output pixels.
  const float band = s * std::clamp(row.factor * base, row.least, row.most);
  std::vector<std::uint8_t> mask = uni.logits
                                       ? logits_to_alpha(*uni.logits, uni.width, uni.height, g.render, g.out_w, g.out_h)
                                       : std::vector<std::uint8_t>(std::size_t{g.out_w} * g.out_h, 0);
  // Inverting before the strokes are painted lets keep still add to, and erase still remove from,
  // the inverted selection.
  if (p.invert)
    for (auto& v : mask) v = static_cast<std::uint8_t>(255 - v);
  const auto ox = static_cast<float>(g.render.x), oy = static_cast<float>(g.render.y);
  std::vector<std::uint8_t> edge;
  if (p.refine_edges) {
    edge = build_trimap(mask, *out.source, g.out_w, g.out_h, band);
    // Where the trimap is decided the mask is snapped to it, leaving soft alpha only in the
    // undecided band.
    for (std::size_t i = 0; i < mask.size(); ++i)
      if (edge[i] == 0 || edge[i] == 255) mask[i] = edge[i];
  } else if (!edge_strokes) {
    // `edge` stays empty on this path, which skips the matting below.
    paint_strokes(p.strokes, g.render.width, g.render.height, g.out_w, g.out_h, mask, ox, oy);
  } else {
    edge = binary_mask_from_alpha(mask);
  }
  if (!edge.empty()) {
    // Painted after the trimap is built, so the user's strokes override what it decided.
    paint_strokes(p.strokes, g.render.width, g.render.height, g.out_w, g.out_h, mask, ox, oy, edge);
    TRY(check_generation(manager, p));
    auto matted = TRY(refine_with_matte(manager.matte(), matte_model, *out.source, edge, mask));
    // The postfilter still takes the mask from before matting, so the matte replaces it only
    // afterwards.
    postfilter_matte(*out.source, edge, mask, matted.alpha);
    mask = std::move(matted.alpha);
    out.used_matting = true;
    out.matte_provider = std::move(matted.provider);
  }
  // Must come before the mask is moved out below. All-zero masks are stored too, so an empty
  // selection can also be answered from the cache.
  manager.if_still_open(p.session_id, [&](ImageSessionState& st) { st.selections.put(key, mask); });
  if (!all_zero(mask)) out.mask = std::move(mask);
  return out;
}

}  // namespace velmora::cutout
