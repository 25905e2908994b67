/*
 * Turns a sampled distance field into closed outlines and serves them for prepared images. march
 * cuts each grid cell into short segments, chain joins them into loops by matching endpoints, and
 * trace_contours rescales, smooths, thins and filters the result. get_outline_contour_paths only
 * works on an image already held by the manager, and derives the level and the size limit from it
 * before tracing.
 */
#include "outline/contour.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velmora::outline {
namespace {

struct Segment {
  Point a;
  Point b;
};

// Gives how far along an edge the level lies, by linear interpolation: values 1 and 3 with level
// 1.5 give 0.25. An edge with nearly equal ends answers the middle, which avoids dividing by
// almost zero.
float crossing(float a, float b, float iso) {
  if (std::fabs(b - a) < 1e-6f) return 0.5f;
  return std::clamp((iso - a) / (b - a), 0.0f, 1.0f);
}

float distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }

std::vector<Segment> march(const std::vector<float>& f, std::uint32_t w, std::uint32_t h, float iso) {
  std::vector<Segment> segments;
  // Drops segments of practically no length, which arise when a corner's value equals the level
  // and both crossings fall on that corner.
  const auto keep = [&](Point a, Point b) {
    if (distance(a, b) > 1e-5f) segments.push_back({a, b});
  };
  for (std::uint32_t y = 0; y + 1 < h; ++y) {
    for (std::uint32_t x = 0; x + 1 < w; ++x) {
      const float tl = f[std::size_t{y} * w + x], tr = f[std::size_t{y} * w + x + 1];
      const float br = f[std::size_t{y + 1} * w + x + 1], bl = f[std::size_t{y + 1} * w + x];
      // One bit for each corner below the level: 1 top left, 2 top right, 4 bottom right, 8 bottom
      // left. Codes 0 and 15 have no crossing. A code and its complement (1 and 14, say) cut the
      // same edges, so they share a case below.
      const int c = (tl < iso) | ((tr < iso) << 1) | ((br < iso) << 2) | ((bl < iso) << 3);
      if (c == 0 || c == 15) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const Point top{fx + crossing(tl, tr, iso), fy}, right{fx + 1, fy + crossing(tr, br, iso)};
      const Point bottom{fx + crossing(bl, br, iso), fy + 1}, left{fx, fy + crossing(tl, bl, iso)};
      const float centre = (tl + tr + br + bl) / 4;
      switch (c) {
        case 1:
        case 14: keep(left, top); break;
        case 2:
        case 13: keep(top, right); break;
        case 3:
        case 12: keep(left, right); break;
        case 4:
        case 11: keep(right, bottom); break;
        case 6:
        case 9: keep(top, bottom); break;
        case 7:
        case 8: keep(left, bottom); break;
        // Opposite corners are below the level, so all four edges are crossed and two pairings are
        // possible. The mean of the corners decides: if it is below, the two low corners connect
        // through the middle and the lines cut off the high ones.
        case 5:
          if (centre < iso) keep(left, bottom), keep(top, right);
          else keep(left, top), keep(right, bottom);
          break;
        case 10:
          if (centre < iso) keep(left, top), keep(right, bottom);
          else keep(top, right), keep(left, bottom);
          break;
        default: break;
      }
    }
  }
  return segments;
}

// Rounds to 1/1024 of a cell so that endpoints from neighbouring cells meet despite float noise; x
// = 2.5 becomes 2560. The low half is cast to unsigned so a negative y could not spread its sign
// bits into the x half.
std::int64_t key_of(Point p) {
  const auto qx = static_cast<std::int32_t>(std::lround(p.x * 1024.0f));
  const auto qy = static_cast<std::int32_t>(std::lround(p.y * 1024.0f));
  return (static_cast<std::int64_t>(qx) << 32) ^ static_cast<std::uint32_t>(qy);
}

struct Entry {
  std::size_t segment;
  bool first;  // the entry is the segment's first point
};

// Segments have no common direction, so both ends are indexed and a segment may be walked either
// way. Each is used once, which also guarantees that the walk ends.
std::vector<Loop> chain(const std::vector<Segment>& segments) {
  std::unordered_map<std::int64_t, std::vector<Entry>> index;
  index.reserve(segments.size() * 2);
  for (std::size_t s = 0; s < segments.size(); ++s) {
    index[key_of(segments[s].a)].push_back({s, true});
    index[key_of(segments[s].b)].push_back({s, false});
  }
  std::vector<bool> used(segments.size(), false);
  const auto next = [&](Point from, Point& out) {
    const auto it = index.find(key_of(from));
    if (it == index.end()) return false;
    for (const Entry& e : it->second) {
      if (used[e.segment]) continue;
      used[e.segment] = true;
      out = e.first ? segments[e.segment].b : segments[e.segment].a;
      return true;
    }
    return false;
  };
  std::vector<Loop> chains;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (used[s]) continue;
    used[s] = true;
    Loop forward{segments[s].a, segments[s].b};
    for (Point p; next(forward.back(), p);) forward.push_back(p);
    Loop backward;
    // Extends from the other end of the starting segment. For a closed loop the forward walk has
    // already used up its segments, so this normally adds nothing.
    for (Point p, from = forward.front(); next(from, p); from = p) backward.push_back(p);
    Loop loop(backward.rbegin(), backward.rend());
    loop.insert(loop.end(), forward.begin(), forward.end());
    // A closed walk ends where it began. The repeated point goes, because later steps wrap from
    // the last point to the first themselves.
    if (loop.size() > 2 && distance(loop.front(), loop.back()) < 0.01f) loop.pop_back();
    if (loop.size() >= 4) chains.push_back(std::move(loop));
  }
  return chains;
}

// Weights each point one half and its two neighbours one quarter each, wrapping round the loop.
// Writing to a separate loop keeps already smoothed points out of the next averages.
Loop smooth_once(const Loop& in) {
  const std::size_t n = in.size();
  Loop out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point prev = in[(i + n - 1) % n], next = in[(i + 1) % n];
    out[i] = {0.5f * in[i].x + 0.25f * (prev.x + next.x), 0.5f * in[i].y + 0.25f * (prev.y + next.y)};
  }
  return out;
}

}  // namespace

std::vector<Loop> trace_contours(const std::vector<float>& field, std::uint32_t w, std::uint32_t h, float level,
                                 float min_perimeter) {
  if (w < 2 || h < 2) return {};
  const float iso = std::max(level, 0.25f);
  std::vector<Loop> loops;
  for (Loop& raw : chain(march(field, w, h, iso))) {
    // Samples sit at pixel centres, hence the half: in a field 100 wide, x = 49.5 becomes 0.5.
    for (Point& p : raw) p = {(p.x + 0.5f) / static_cast<float>(w), (p.y + 0.5f) / static_cast<float>(h)};
    const Loop smooth = smooth_once(smooth_once(raw));
    // Measures from the last kept point, not the previous one, so runs of tiny steps still add up.
    // front() is valid because chain returns only loops of four points or more.
    Loop thin{smooth.front()};
    for (std::size_t i = 1; i < smooth.size(); ++i)
      if (distance(smooth[i], thin.back()) >= 0.0018f) thin.push_back(smooth[i]);
    if (thin.size() < 4) continue;
    float perimeter = 0;
    for (std::size_t i = 0; i < thin.size(); ++i) perimeter += distance(thin[i], thin[(i + 1) % thin.size()]);
    if (perimeter < min_perimeter) continue;
    loops.push_back(std::move(thin));
  }
  return loops;
}

Result<OutlineContourResponse> get_outline_contour_paths(OutlineManager& manager,
                                                         const OutlineContourRequest& request) {
  // The key leaves out the contour distance, so changing only the distance reuses the same
  // prepared field.
  const auto hit =
      manager.find_prepared(make_key(request.input, request.auto_cutout, request.denoise, request.smoothness));
  if (!hit) return fail("outline image not prepared yet");
  const float ref = static_cast<float>(hit->ref_dim);
  // The level is in the units of the field's values. With ref_dim 1000, a ratio of 0.02 gives 20;
  // zero or negative ratios end at 0.5.
  const float level = std::max(std::max(request.contour_offset_ratio, 0.0f) * ref, 0.5f);
  const float min_perimeter = ref / static_cast<float>(std::max(hit->work_width, hit->work_height)) * 0.04f;
  OutlineContourResponse answer;
  for (const Loop& loop :
       trace_contours(*hit->small_field, hit->small_width, hit->small_height, level, min_perimeter)) {
    ContourLoop out;
    out.reserve(loop.size());
    for (const Point& p : loop) out.push_back({p.x, p.y});
    answer.loops.push_back(std::move(out));
  }
  return answer;
}

}  // namespace velmora::outline
