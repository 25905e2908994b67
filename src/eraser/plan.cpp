/*
 * Turns brush strokes into a mask and the mask into the crops to be inpainted. rasterize_strokes
 * paints the strokes in order into one byte per pixel; plan_regions then groups the marks on a
 * coarse grid, gives each group a crop with surrounding context and merges groups until no two
 * crops overlap. Each returned region pairs the bounds of its marks with its crop, and crop_union
 * gives one rectangle around all the crops. Nothing is kept between calls.
 */
#include "eraser/plan.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

namespace velmora::eraser {
namespace {

// The pixels a brush shape may touch, already cut to the right and bottom edges. The ranges mean
// nothing when empty is set, so callers test that first.
struct Window {
  std::uint32_t x0, x1, y0, y1;  // inclusive
  bool empty;
};

// Float to pixel index, saturating (negative and NaN give 0).
std::uint32_t to_index(float v) {
  // Written as a negated comparison so that NaN also ends up here.
  if (!(v > 0)) return 0;
  // As a float this constant rounds to 2^32, so every value that gets past it fits the cast.
  if (v >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// w and h must not be 0, or the subtraction wraps. For x = 10, r = 3 and w = 100 the columns are 7
// to 13; for x = 200 they are 197 to 99, which is empty. A shape left of the image still yields
// column 0, and the distance test then rejects its pixels.
Window window_of(float xmin, float xmax, float ymin, float ymax, float r, std::uint32_t w, std::uint32_t h) {
  Window win{};
  win.x0 = to_index(std::floor(xmin - r));
  win.x1 = std::min(to_index(std::ceil(xmax + r)), w - 1);
  win.y0 = to_index(std::floor(ymin - r));
  win.y1 = std::min(to_index(std::ceil(ymax + r)), h - 1);
  win.empty = win.x0 > win.x1 || win.y0 > win.y1;
  return win;
}

void paint_disc(std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h, StrokePoint p, float r,
                std::uint8_t value) {
  const Window win = window_of(p.x, p.x, p.y, p.y, r, w, h);
  if (win.empty) return;
  const float r2 = r * r;
  for (std::uint32_t y = win.y0; y <= win.y1; ++y)
    for (std::uint32_t x = win.x0; x <= win.x1; ++x) {
      // Distances are taken from pixel centres. A disc of radius 1 at (10.5, 10.5) covers pixel
      // (10, 10) and its four direct neighbours.
      const float dx = float(x) + 0.5f - p.x, dy = float(y) + 0.5f - p.y;
      if (dx * dx + dy * dy <= r2) mask[std::size_t{y} * w + x] = value;
    }
}

void paint_capsule(std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h, StrokePoint a, StrokePoint b,
                   float r, std::uint8_t value) {
  const float vx = b.x - a.x, vy = b.y - a.y;
  const float len2 = vx * vx + vy * vy;
  // Points less than about 0.001 apart count as one, which also avoids dividing by zero below.
  if (len2 <= 1e-6f) return paint_disc(mask, w, h, a, r, value);
  const Window win = window_of(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), r, w, h);
  if (win.empty) return;
  const float r2 = r * r;
  for (std::uint32_t y = win.y0; y <= win.y1; ++y)
    for (std::uint32_t x = win.x0; x <= win.x1; ++x) {
      const float qx = float(x) + 0.5f, qy = float(y) + 0.5f;
      // Position of the nearest point on the segment, clamped to its ends, which gives round caps.
      // From (0, 0) to (10, 0), a centre at x = 12.5 gives 1.25, so it is measured from the end
      // point.
      const float t = std::clamp(((qx - a.x) * vx + (qy - a.y) * vy) / len2, 0.0f, 1.0f);
      const float dx = qx - (a.x + t * vx), dy = qy - (a.y + t * vy);
      if (dx * dx + dy * dy <= r2) mask[std::size_t{y} * w + x] = value;
    }
}

// Ends are exclusive, so crops that merely touch do not overlap: x 0 with width 512 and x 512 stay
// apart. The sums are 64-bit to keep them from wrapping.
bool crops_overlap(const Rect& a, const Rect& b) {
  auto end = [](std::uint32_t s, std::uint32_t l) {
    return std::min<std::uint64_t>(std::uint64_t{s} + l, std::numeric_limits<std::uint32_t>::max());
  };
  return b.x < end(a.x, a.width) && a.x < end(b.x, b.width) && b.y < end(a.y, a.height) && a.y < end(b.y, b.height);
}

std::optional<Rect> marked_bounds(std::span<const std::uint8_t> mask, std::uint32_t w, std::uint32_t h) {
  // Starts inverted, so the first marked pixel sets all four sides.
  std::uint32_t x0 = w, x1 = 0, y0 = h, y1 = 0;
  bool any = false;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = mask.data() + std::size_t{y} * w;
    for (std::uint32_t x = 0; x < w; ++x)
      if (row[x]) {
        any = true;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  }
  if (!any) return std::nullopt;
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Components of the occupancy grid (8-neighbourhood), as whole-cell rectangles in scan order.
std::vector<Rect> grid_components(std::span<const std::uint8_t> mask, std::uint32_t w, std::uint32_t h,
                                  const Rect& bounds) {
  // Cell size grows with the image, 4 pixels for a longer side of 1024 and 15 for 4000, so marks a
  // short gap apart join into one component.
  const std::uint32_t c = std::max(std::max(w, h) / 256, 1u);
  const std::uint32_t gw = (w + c - 1) / c, gh = (h + c - 1) / c;
  std::vector<std::uint8_t> set(std::size_t{gw} * gh, 0), seen(set.size(), 0);
  for (std::uint32_t y = bounds.y; y < bounds.y + bounds.height; ++y)
    for (std::uint32_t x = bounds.x; x < bounds.x + bounds.width; ++x)
      if (mask[std::size_t{y} * w + x]) set[std::size_t{y / c} * gw + x / c] = 1;
  std::vector<Rect> out;
  std::deque<std::pair<std::uint32_t, std::uint32_t>> queue;
  for (std::uint32_t gy = 0; gy < gh; ++gy)
    for (std::uint32_t gx = 0; gx < gw; ++gx) {
      const std::size_t i = std::size_t{gy} * gw + gx;
      if (!set[i] || seen[i]) continue;
      std::uint32_t ex0 = gx, ex1 = gx, ey0 = gy, ey1 = gy;
      // Cells are flagged when queued, not when taken out, so none is queued twice.
      seen[i] = 1;
      queue.emplace_back(gx, gy);
      while (!queue.empty()) {
        const auto [cx, cy] = queue.front();
        queue.pop_front();
        ex0 = std::min(ex0, cx), ex1 = std::max(ex1, cx), ey0 = std::min(ey0, cy), ey1 = std::max(ey1, cy);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            // Signed arithmetic lets a neighbour left of or above cell 0 show up as negative
            // instead of wrapping.
            const std::int64_t nx = std::int64_t{cx} + dx, ny = std::int64_t{cy} + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= gw || ny >= gh) continue;
            const std::size_t n = std::size_t(ny) * gw + std::size_t(nx);
            if (set[n] && !seen[n]) seen[n] = 1, queue.emplace_back(std::uint32_t(nx), std::uint32_t(ny));
          }
      }
      // The last cell can stick out of the image, so the rectangle is cut to it: with w = 4000 and
      // cells of 15, cell 266 spans 3990 to 4005 and ends at 4000.
      const std::uint64_t x0 = std::min<std::uint64_t>(std::uint64_t{c} * ex0, w - 1);
      const std::uint64_t y0 = std::min<std::uint64_t>(std::uint64_t{c} * ey0, h - 1);
      const std::uint64_t x1 = std::min<std::uint64_t>(std::uint64_t{c} * (ex1 + 1), w);
      const std::uint64_t y1 = std::min<std::uint64_t>(std::uint64_t{c} * (ey1 + 1), h);
      out.push_back({std::uint32_t(x0), std::uint32_t(y0),
                     std::uint32_t(std::max<std::uint64_t>(x1 > x0 ? x1 - x0 : 0, 1)),
                     std::uint32_t(std::max<std::uint64_t>(y1 > y0 ? y1 - y0 : 0, 1))});
    }
  return out;
}

}  // namespace

// Later strokes win where they overlap, because a stroke in any mode but Erase writes 0 and so
// clears earlier marks.
std::vector<std::uint8_t> rasterize_strokes(std::span<const EraserStroke> strokes, std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> mask(std::size_t{w} * h, 0);
  if (w == 0 || h == 0) return mask;
  for (const auto& stroke : strokes) {
    // NaN needs its own test, since std::max would return it unchanged.
    const float r = std::isnan(stroke.radius) ? 1.0f : std::max(stroke.radius, 1.0f);
    const std::uint8_t value = stroke.mode == StrokeMode::Erase ? 255 : 0;
    // A lone point has no segment for the loop below, so it is drawn as a disc; a stroke without
    // points draws nothing.
    if (stroke.points.size() == 1) paint_disc(mask, w, h, stroke.points[0], r, value);
    for (std::size_t i = 1; i < stroke.points.size(); ++i)
      paint_capsule(mask, w, h, stroke.points[i - 1], stroke.points[i], r, value);
  }
  return mask;
}

// Crop around the bounds' centre with a margin of 65% of the longer side, at least 128, and a side
// of at least 512. Bounds of 200 × 100 at (900, 400) in a 4000 × 3000 image have centre (1000,
// 450) and margin 130; 460 is raised to 512, so the crop starts at (744, 194).
Rect context_crop(const Rect& b, std::uint32_t w, std::uint32_t h) {
  const std::int64_t cx = std::int64_t{b.x} + b.width / 2, cy = std::int64_t{b.y} + b.height / 2;
  const std::int64_t side = std::max(b.width, b.height);
  std::int64_t margin = std::llround(static_cast<float>(side) * 0.65f);
  margin = std::max<std::int64_t>(margin, 128);
  const std::int64_t s = std::max<std::int64_t>(side + 2 * margin, 512);
  // Only a smaller image shortens a side, which is how a crop can come out non-square.
  const std::int64_t cw = std::min<std::int64_t>(s, w), ch = std::min<std::int64_t>(s, h);
  // Near an edge the crop slides inwards and keeps its size: centre 3950 in a width of 4000 starts
  // at 3488, not 3694.
  const std::int64_t x = std::min(std::max<std::int64_t>(cx - cw / 2, 0), std::int64_t{w} - cw);
  const std::int64_t y = std::min(std::max<std::int64_t>(cy - ch / 2, 0), std::int64_t{h} - ch);
  return {std::uint32_t(x), std::uint32_t(y), std::uint32_t(cw), std::uint32_t(ch)};
}

std::vector<EraseRegion> merge_overlapping_regions(std::vector<EraseRegion> regions, std::uint32_t w, std::uint32_t h) {
  bool merged = true;
  // The search starts over after each merge, because the recomputed crop may reach a region
  // already passed. Every merge removes one region, so the loop ends.
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < regions.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < regions.size() && !merged; ++j) {
        if (!crops_overlap(regions[i].crop, regions[j].crop)) continue;
        regions[i].bounds = union_of(regions[i].bounds, regions[j].bounds);
        regions[i].crop = context_crop(regions[i].bounds, w, h);
        regions.erase(regions.begin() + std::ptrdiff_t(j));
        merged = true;
      }
  }
  return regions;
}

std::vector<EraseRegion> plan_regions(std::span<const std::uint8_t> mask, std::uint32_t w, std::uint32_t h) {
  const auto bounds = marked_bounds(mask, w, h);
  if (!bounds) return {};
  // An image that fits in 512 × 512 is its own crop, so grouping would gain nothing.
  if (w <= 512 && h <= 512) return {{*bounds, {0, 0, w, h}}};
  std::vector<EraseRegion> regions;
  for (const Rect& r : grid_components(mask, w, h, *bounds)) regions.push_back({r, context_crop(r, w, h)});
  regions = merge_overlapping_regions(std::move(regions), w, h);
  // Too many separate regions collapse into one around all the marks, which limits how many crops
  // have to be inpainted.
  if (regions.size() > kMaxRegions) return {{*bounds, context_crop(*bounds, w, h)}};
  return regions;
}

// The result also spans the gaps between crops; with no regions it is an all-zero rectangle.
Rect crop_union(std::span<const EraseRegion> regions) {
  if (regions.empty()) return {};
  Rect out = regions.front().crop;
  for (const auto& r : regions.subspan(1)) out = union_of(out, r.crop);
  return out;
}

}  // namespace velmora::eraser
