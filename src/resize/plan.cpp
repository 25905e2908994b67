/*
 * Turns a resize mode and a source size into a plan: the crop, the resampled size, the canvas and
 * the offset on it. plan_resize checks the size and picks the planner for the mode, though the
 * automatic crop branches off first. Manual and automatic crops both end in plan_crop_rectangle,
 * which deals with rectangles reaching past the image. Planners mark a refused enlargement in
 * not_enlarged, which is then reported as a warning. Only the automatic crop may look at the
 * pixels or the path.
 */
#include "resize/plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "subject/autocrop.h"
#include "subject/manager.h"

namespace velmora::resize {
namespace {

using Plan = ResizePlan;

// Depends on Anchor being declared row by row in a 3x3 grid. BottomLeft is 6, so column 0 and row
// 2 give (0, 1).
std::pair<double, double> anchor_fractions(Anchor a) {
  const int i = static_cast<int>(a);
  return {(i % 3) * 0.5, (i / 3) * 0.5};
}

// Canvas and resampled size are equal, so composing has nothing to pad.
Plan resize_only(std::uint32_t w, std::uint32_t h, bool not_enlarged) {
  Plan p;
  p.resized_width = p.canvas_width = w;
  p.resized_height = p.canvas_height = h;
  p.not_enlarged = not_enlarged;
  return p;
}

// The clamp must precede the cast, because converting an out-of-range double to an integer is
// undefined.
std::uint32_t clamp_u32(double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0)); }

Result<Plan> plan_scale(const Scale& m, std::uint32_t w, std::uint32_t h, bool no_enlarge) {
  // Both limits are allowed. NaN would pass the two comparisons, so the finite check is needed.
  if (!std::isfinite(m.percent) || m.percent < 1 || m.percent > 1000)
    return fail("scale percentage must be between {}% and {}%", 1, 1000);
  double factor = m.percent / 100;
  const bool refused = no_enlarge && factor > 1;
  // A refused enlargement keeps the source size instead of failing.
  if (refused) factor = 1;
  return resize_only(dimension(w * factor), dimension(h * factor), refused);
}

// Scales so that one side gets exactly the requested pixels and the other follows the ratio. Long
// with 1000 on 4000x3000 gives s = 0.25 and 1000x750.
Result<Plan> plan_edge(const Edge& m, std::uint32_t w, std::uint32_t h, bool no_enlarge) {
  if (m.pixels == 0) return fail("target edge size must be greater than 0");
  const std::uint32_t governing = m.edge == EdgeTarget::Width    ? w
                                  : m.edge == EdgeTarget::Height ? h
                                  : m.edge == EdgeTarget::Long  ? std::max(w, h)
                                                                 : std::min(w, h);
  // The divisor is not zero, since plan_resize turns away empty sources first.
  const double s = double(m.pixels) / governing;
  if (no_enlarge && s > 1) return resize_only(w, h, true);
  // The chosen side takes m.pixels directly, so rounding cannot alter it. A square source counts
  // as width for both Long and Short.
  const bool set_width = m.edge == EdgeTarget::Width || (m.edge == EdgeTarget::Long && w >= h) ||
                         (m.edge == EdgeTarget::Short && w <= h);
  if (set_width) return resize_only(m.pixels, dimension(h * s), false);
  return resize_only(dimension(w * s), m.pixels, false);
}

// The scaled size of "inside" and "contain", or none when enlargement is refused.
std::optional<std::pair<std::uint32_t, std::uint32_t>> fit_inside(const Fixed& m, std::uint32_t w, std::uint32_t h,
                                                                   bool no_enlarge) {
  // The smaller ratio makes both sides fit. 1600x900 into 800x600 gives min(0.5, 0.667) = 0.5, so
  // 800x450.
  const double s = std::min(double(m.width) / w, double(m.height) / h);
  if (no_enlarge && s > 1) return std::nullopt;
  // Caps each side at the box whatever the rounding does.
  return std::pair{std::min(dimension(w * s), m.width), std::min(dimension(h * s), m.height)};
}

Result<Plan> plan_fixed(const Fixed& m, std::uint32_t w, std::uint32_t h, bool no_enlarge) {
  if (m.width == 0 || m.height == 0) return fail("invalid target dimensions ({}x{})", m.width, m.height);
  const auto [ax, ay] = anchor_fractions(m.anchor);
  switch (m.fit) {
    case FitMode::Inside: {
      const auto size = fit_inside(m, w, h, no_enlarge);
      return size ? resize_only(size->first, size->second, false) : resize_only(w, h, true);
    }
    case FitMode::Contain: {
      const auto size = fit_inside(m, w, h, no_enlarge);
      Plan p = size ? resize_only(size->first, size->second, false) : resize_only(w, h, true);
      p.canvas_width = m.width, p.canvas_height = m.height;
      // What is left over on each axis, to be split by the anchor. 800x450 on an 800x600 canvas
      // leaves dy = 150, and Center puts the image at 75. An odd remainder of 5 gives round(2.5) =
      // 3 before and 2 after.
      const std::uint32_t dx = m.width > p.resized_width ? m.width - p.resized_width : 0;
      const std::uint32_t dy = m.height > p.resized_height ? m.height - p.resized_height : 0;
      p.offset_x = std::min(clamp_u32(std::round(ax * dx)), dx);
      p.offset_y = std::min(clamp_u32(std::round(ay * dy)), dy);
      p.transparent_pad = m.transparent_pad;
      return p;
    }
    case FitMode::Stretch:
      if (!no_enlarge) return resize_only(m.width, m.height, false);
      // Each side is capped by itself, so one may still shrink: 800x600 asked of a 400x900 source
      // gives 400x600 and is flagged.
      return resize_only(std::min(m.width, w), std::min(m.height, h), m.width > w || m.height > h);
    case FitMode::Cover:
      break;
  }
  Plan p;
  p.kind = Plan::Kind::CropThenResize;
  // If either axis would have to grow, the crop is taken at the requested size, capped to the
  // source, and not scaled. 1000x500 asked of 800x600 with Center cuts 800x500 at top 50.
  if (no_enlarge && std::max(double(m.width) / w, double(m.height) / h) > 1) {
    const std::uint32_t cw = std::min(m.width, w), ch = std::min(m.height, h);
    p.crop = clamp_crop_box({ax * (w - cw), ay * (h - ch), double(cw), double(ch)}, w, h);
    p.resized_width = p.canvas_width = cw;
    p.resized_height = p.canvas_height = ch;
    p.not_enlarged = true;
    return p;
  }
  // Compares the source ratio r with the target ratio q and trims only the side that is too long.
  // 1600x900 to 800x800 has r = 1.78 and q = 1, so the box is 900 wide and Center sets left to
  // 350. Practically equal ratios keep the whole source.
  const double r = double(w) / h, q = double(m.width) / m.height;
  CropBox box{0, 0, double(w), double(h)};
  if (std::fabs(r - q) >= std::numeric_limits<double>::epsilon()) {
    if (r >= q) box.width = q * h;
    else box.height = w / q;
  }
  box.left = (w - box.width) * std::clamp(ax, 0.0, 1.0);
  box.top = (h - box.height) * std::clamp(ay, 0.0, 1.0);
  p.crop = clamp_crop_box(box, w, h);
  p.resized_width = p.canvas_width = m.width;
  p.resized_height = p.canvas_height = m.height;
  return p;
}

// Works out the output size and leaves the rectangle to plan_crop_rectangle. Turning and flipping
// are not read here.
Result<Plan> plan_manual(const Manual& m, std::uint32_t w, std::uint32_t h, bool no_enlarge) {
  if (!(std::isfinite(m.left) && std::isfinite(m.top) && std::isfinite(m.width) && std::isfinite(m.height)) ||
      m.width < 1 || m.height < 1)
    return fail("invalid manual crop rectangle");
  // A rectangle that only touches an edge is refused, while one that partly overlaps goes on and
  // may need padding.
  if (m.left >= w || m.top >= h || m.left + m.width <= 0 || m.top + m.height <= 0)
    return fail("crop rectangle does not overlap image bounds");
  const std::uint32_t G = dimension(m.width), I = dimension(m.height);
  std::uint32_t ow = G, oh = I;
  bool refused = false;
  if (m.output_width || m.output_height) {
    // An empty optional does not equal 0, so only a zero that was actually sent fails here.
    if (m.output_width == 0u || m.output_height == 0u) return fail("output dimensions must be greater than 0");
    if (m.output_width) {
      ow = *m.output_width;
      // A missing side follows the crop's ratio: a 400x300 crop with output width 200 gives 300 /
      // 400 * 200 = 150.
      oh = m.output_height ? *m.output_height : dimension(m.height / m.width * ow);
    } else {
      oh = *m.output_height;
      ow = dimension(m.width / m.height * oh);
    }
    // One side too large resets both, which keeps the crop's ratio: 200x400 asked of a 400x300
    // crop becomes 400x300.
    if (no_enlarge && (ow > G || oh > I)) ow = G, oh = I, refused = true;
  }
  return plan_crop_rectangle(w, h, {m.left, m.top, m.width, m.height}, ow, oh, m.transparent_pad, refused);
}

// Detection runs only without a custom rectangle, so the manager pointers are required only then.
// With a path the lookup also gets the subject manager; without one the raster itself is examined.
Result<Plan> plan_auto_crop(const AutoCrop& m, const imaging::RgbaImage& raster, const std::optional<std::string>& path,
                            std::uint32_t w, std::uint32_t h, bool no_enlarge, const ResizeContext& ctx) {
  std::optional<subject::SubjectDetection> detection;
  if (!m.custom_rect) {
    if (!ctx.subjects || !ctx.remove_bg) return fail("AutoCrop requires subject detection runtime context");
    if (path) {
      detection = TRY(subject::detect_subject_for_path(*path, m.engine, *ctx.subjects, *ctx.remove_bg, ctx.models));
    } else {
      detection = TRY(subject::detect_subject_rgba(raster, m.engine, *ctx.remove_bg, ctx.models));
    }
  }
  const auto crop = TRY(subject::compute_auto_crop(w, h, detection, m, no_enlarge));
  std::vector<ResizeWarning> warnings;
  // The order of this table is the order of the warnings in the plan.
  const std::pair<bool, ResizeWarningCode> flags[] = {
      {crop.not_enlarged, ResizeWarningCode::NotEnlarged},
      {crop.fallback_center, ResizeWarningCode::FallbackCenter},
      {crop.margin_clamped, ResizeWarningCode::MarginClamped},
      {crop.subject_near_edge, ResizeWarningCode::SubjectNearEdge},
      {crop.canvas_padded, ResizeWarningCode::CanvasPadded},
  };
  for (const auto& [set, code] : flags)
    if (set) warnings.push_back({code, std::nullopt});
  auto p = TRY(plan_crop_rectangle(w, h, {crop.left, crop.top, crop.width, crop.height}, crop.output_width,
                                   crop.output_height, m.transparent_pad, crop.not_enlarged));
  p.warnings = std::move(warnings);
  return p;
}

}  // namespace

std::uint32_t dimension(double v) {
  if (!std::isfinite(v) || v <= 1) return 1;
  // Clamped before the cast, so 5e9 becomes 4294967295 rather than undefined.
  return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, 4294967295.0));
}

// Moves a box inward before it would cut it: left 90 with width 30 in a 100-wide image becomes
// left 70. The size is limited first, because the upper bound W - b.width must not be negative for
// std::clamp.
CropBox clamp_crop_box(CropBox b, std::uint32_t width, std::uint32_t height) {
  const double W = width, H = height;
  b.width = std::clamp(b.width, 0.0, W);
  b.height = std::clamp(b.height, 0.0, H);
  b.left = std::clamp(b.left, 0.0, W - b.width);
  b.top = std::clamp(b.top, 0.0, H - b.height);
  // Takes up floating-point error, so that left plus width does not pass the image edge.
  b.width = std::min(b.width, W - b.left);
  b.height = std::min(b.height, H - b.top);
  return b;
}

// A rectangle within the image fills the whole output. Otherwise only the visible part is scaled
// and then placed: left -100 and width 400 with output width 200 gives a scale of 0.5, 300 visible
// columns, offset 50 and resized width 150.
Result<ResizePlan> plan_crop_rectangle(std::uint32_t width, std::uint32_t height, const CropBox& r,
                                       std::uint32_t ow, std::uint32_t oh, bool transparent_pad, bool not_enlarged) {
  const double W = width, H = height;
  const double ax = std::clamp(r.left, 0.0, W), ay = std::clamp(r.top, 0.0, H);
  const double bx = std::clamp(r.left + r.width, 0.0, W), by = std::clamp(r.top + r.height, 0.0, H);
  const double cw = bx - ax, ch = by - ay;
  // Written as a negated test so that NaN fails too; slivers under half a pixel count as empty.
  if (!(cw >= 0.5 && ch >= 0.5)) return fail("crop rectangle is empty after intersecting with image bounds");
  Plan p;
  p.kind = Plan::Kind::CropThenResize;
  p.not_enlarged = not_enlarged;
  p.canvas_width = ow, p.canvas_height = oh;
  // Overhang from rounding noise counts as inside and is clamped away, instead of leading to a
  // padded canvas.
  constexpr double tol = 0.001;
  if (r.left >= -tol && r.top >= -tol && r.left + r.width <= W + tol && r.top + r.height <= H + tol) {
    p.crop = clamp_crop_box(r, width, height);
    p.resized_width = ow, p.resized_height = oh;
    return p;
  }
  const double sx = ow / r.width, sy = oh / r.height;
  auto offset = [](double v, std::uint32_t out) {
    if (out == 0) return 0u;
    // Stops at the last pixel, so at least one column or row remains for the image.
    return std::min(clamp_u32(std::round(v)), out - 1);
  };
  auto resized = [](double v, std::uint32_t out, std::uint32_t off) {
    if (!std::isfinite(v) || v <= 1) return 1u;
    const auto rounded = static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, 4294967295.0));
    // Offset and size are rounded separately and can add up to too much: 49.5 and 150.5 on 200
    // become 50 and 151, so the size is cut to 150.
    return std::min(rounded, std::max(out - off, 1u));
  };
  p.offset_x = offset(sx * (ax - r.left), ow);
  p.offset_y = offset(sy * (ay - r.top), oh);
  p.resized_width = resized(sx * cw, ow, p.offset_x);
  p.resized_height = resized(sy * ch, oh, p.offset_y);
  p.crop = {ax, ay, cw, ch};
  // Set only on this path, since a rectangle inside the image leaves nothing to pad.
  p.transparent_pad = transparent_pad;
  return p;
}

Result<ResizePlan> plan_resize(const imaging::RgbaImage& raster, const std::optional<std::string>& path,
                               std::uint32_t width, std::uint32_t height, const ResizeMode& mode,
                               bool without_enlargement, const ResizeContext& context) {
  // Returns before the warning step below, because plan_auto_crop adds NotEnlarged itself and it
  // would otherwise appear twice.
  if (const auto* a = std::get_if<AutoCrop>(&mode.v))
    return plan_auto_crop(*a, raster, path, width, height, without_enlargement, context);
  if (width == 0 || height == 0) return fail("invalid source dimensions ({}x{})", width, height);
  Result<Plan> plan = std::visit(
      [&](const auto& m) -> Result<Plan> {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Scale>) return plan_scale(m, width, height, without_enlargement);
        else if constexpr (std::is_same_v<M, Edge>) return plan_edge(m, width, height, without_enlargement);
        else if constexpr (std::is_same_v<M, Fixed>) return plan_fixed(m, width, height, without_enlargement);
        else if constexpr (std::is_same_v<M, Manual>) return plan_manual(m, width, height, without_enlargement);
        else return fail("unreachable");
      },
      mode.v);
  // The plan is tested first, as a failed result has no warnings to add to.
  if (plan && plan->not_enlarged) plan->warnings.push_back({ResizeWarningCode::NotEnlarged, std::nullopt});
  return plan;
}

}  // namespace velmora::resize
