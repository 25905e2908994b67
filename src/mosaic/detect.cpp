#include "mosaic/detect.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/parallel.h"
#include "imaging/alpha.h"
#include "imaging/resample.h"
#include "mosaic/manager.h"

namespace velmora::mosaic {
namespace {

// The full-range model finds faces from about this many of its pixels up to most of its input.
// Drawing the smallest faces larger only blurs them: on pasted-face photos, 17 found as many as
// 20 did (more on one set, with fewer false faces) for 28 % fewer windows at the finest scale;
// 16 and below began to miss faces of 12 to 14 pixels.
constexpr double kModelFaceMin = 17;
constexpr double kTileOverlap = 0.25;

std::uint32_t at_least_one(double v) {
  if (!(v >= 1)) return 1;
  return static_cast<std::uint32_t>(std::min(std::round(v), 4294967295.0));
}

// Evenly spread starts of `count` windows of `side` along an axis of `length`.
std::vector<double> starts(double length, double side) {
  if (side >= length) return {0};
  const double stride = side * (1 - kTileOverlap);
  const auto count = static_cast<std::size_t>(std::ceil((length - side) / stride)) + 1;
  std::vector<double> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = std::round((length - side) * double(i) / double(count - 1));
  return out;
}

void add_level(std::vector<PyramidWindow>& out, std::uint32_t w, std::uint32_t h, double side, double largest) {
  const double r = 256.0 / side;
  for (const double y : starts(h, side))
    for (const double x : starts(w, side)) {
      const double bw = std::min(side, double(w) - x), bh = std::min(side, double(h) - y);
      out.push_back({FaceModel::Full256,
                     {x, y, bw, bh},
                     std::min(at_least_one(bw * r), 256u),
                     std::min(at_least_one(bh * r), 256u),
                     largest});
    }
}

imaging::RgbaImage opaque_copy(const imaging::RgbaImage& image) {
  imaging::RgbaImage out = image;
  std::uint8_t* p = out.pixels.data();
  const std::size_t n = std::size_t{image.width} * image.height;
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const unsigned a = p[3];
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(((255 - a) * 255 + a * p[c] + 127) / 255);
    p[3] = 255;
  }
  return out;
}

// True when no 8 × 8 block of the patch spans kFlatRange levels in any channel. A face, even one
// of the finest scale's 17 model pixels, has eyes and a mouth darker than its skin inside some
// block; noise only makes a patch less flat, so it never hides one.
constexpr int kFlatRange = 10;
bool flat_patch(const imaging::RgbaImage& patch) {
  constexpr std::uint32_t kBlock = 8;
  for (std::uint32_t by = 0; by < patch.height; by += kBlock)
    for (std::uint32_t bx = 0; bx < patch.width; bx += kBlock) {
      std::uint8_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
      for (std::uint32_t y = by; y < std::min(by + kBlock, patch.height); ++y) {
        const std::uint8_t* p = patch.pixels.data() + std::size_t{y} * patch.stride() + std::size_t{bx} * 4;
        for (std::uint32_t x = bx; x < std::min(bx + kBlock, patch.width); ++x, p += 4)
          for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
      }
      for (int c = 0; c < 3; ++c)
        if (hi[c] - lo[c] >= kFlatRange) return false;
    }
  return true;
}

double roll_of(const RawCandidate& c) {
  if (c.landmarks.size() < 2) return 0;
  const double dx = c.landmarks[1].x - c.landmarks[0].x;
  if (!(dx > 0.12 * c.width)) return 0;
  constexpr double kDegrees = 57.29577951308232;
  return std::clamp(std::atan2(c.landmarks[1].y - c.landmarks[0].y, dx) * kDegrees, -45.0, 45.0);
}

}  // namespace

PatchPlacement window_placement(const PyramidWindow& win, std::uint32_t w, std::uint32_t h) {
  PatchPlacement p;
  p.offset_x = win.box.left, p.offset_y = win.box.top;
  p.scale_x = win.out_w / win.box.width, p.scale_y = win.out_h / win.box.height;
  // The last window of a row or column ends up to half a pixel short of the image's edge (its
  // start is rounded): that edge is still the image's, not an inner one where the faces that
  // touch it would be left to a neighbour there is not.
  p.inner_left = win.box.left > 0, p.inner_top = win.box.top > 0;
  p.inner_right = win.box.left + win.box.width < w - 1.0;
  p.inner_bottom = win.box.top + win.box.height < h - 1.0;
  return p;
}

std::vector<PyramidWindow> plan_pyramid(std::uint32_t width, std::uint32_t height, bool high_recall) {
  std::vector<PyramidWindow> out;
  const double w = width, h = height, longest = std::max(w, h);
  const double whole = 128.0 / longest;
  out.push_back({FaceModel::Short128,
                 {0, 0, w, h},
                 std::min(at_least_one(w * whole), 128u),
                 std::min(at_least_one(h * whole), 128u)});
  const double floor = std::max({0.004 * std::min(w, h), 8.0, kSmallestFace * 0.9});
  const double finest = 256.0 * floor / kModelFaceMin;  // window side that shows `floor` at kModelFaceMin
  const double step = high_recall ? std::sqrt(2.0) : 2.0;
  std::vector<double> sides;
  for (double side = longest;; side /= step) {
    sides.push_back(std::max(side, finest));
    if (side <= finest) break;
  }
  // Halving down from the whole picture can end on two nearly equal finest scales, which hold
  // most of the windows. The one above the finest goes when they are closer than √step: the gap
  // left, under step^1.5, is still less than the range of sizes one scale keeps (kModelFaceMin to
  // 1.5 step times that).
  if (sides.size() >= 3 && sides[sides.size() - 2] < finest * std::sqrt(step)) sides.erase(sides.end() - 2);
  for (const double side : sides) add_level(out, width, height, side, side >= longest ? 0 : kModelFaceMin * step * 1.5);
  return out;
}

double overlap(const RawCandidate& a, const RawCandidate& b) {
  const double iw = std::max(0.0, std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x));
  const double ih = std::max(0.0, std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y));
  const double inter = iw * ih;
  const double uni = a.width * a.height + b.width * b.height - inter;
  if (!(inter > 0) || !(uni > 0)) return 0;
  return inter / uni;
}

std::vector<DetectedFace> finalize_candidates(std::vector<RawCandidate> candidates, std::uint32_t width,
                                              std::uint32_t height) {
  const double w = width, h = height;
  const double floor = std::max(0.004 * std::min(w, h), 8.0);
  std::erase_if(candidates, [&](const RawCandidate& c) { return !(c.width >= floor) || !(c.height >= floor); });
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const RawCandidate& a, const RawCandidate& b) { return a.score > b.score; });
  std::vector<RawCandidate> kept;
  for (auto& c : candidates) {
    const bool merged =
        std::any_of(kept.begin(), kept.end(), [&](const RawCandidate& k) { return overlap(k, c) > kMergeOverlap; });
    if (!merged) kept.push_back(std::move(c));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const RawCandidate& a, const RawCandidate& b) {
    return a.width * a.height > b.width * b.height;
  });
  std::vector<DetectedFace> out;
  out.reserve(kept.size());
  for (std::size_t n = 0; n < kept.size(); ++n) {
    const auto& c = kept[n];
    DetectedFace f;
    f.id = "face-" + std::to_string(n);
    f.x = std::clamp(c.x, 0.0, w), f.y = std::clamp(c.y, 0.0, h);
    f.width = std::max(std::min(c.width, w - std::max(c.x, 0.0)), 1.0);
    f.height = std::max(std::min(c.height, h - std::max(c.y, 0.0)), 1.0);
    f.confidence = std::clamp(c.score, 0.0, 1.0);
    f.landmarks = c.landmarks;
    f.roll_deg = roll_of(c);
    out.push_back(std::move(f));
  }
  return out;
}

Result<std::vector<DetectedFace>> detect_faces_rgba(FaceMosaicManager& manager, const imaging::RgbaImage& image,
                                                    bool high_recall) {
  if (image.width == 0 || image.height == 0) return fail("image has zero dimensions");
  // Only a picture with transparency is copied (made opaque over white) first.
  std::optional<imaging::RgbaImage> flattened;
  if (imaging::has_transparency(image)) flattened = opaque_copy(image);
  const imaging::RgbaImage& opaque = flattened ? *flattened : image;
  const std::vector<PyramidWindow> plan = plan_pyramid(image.width, image.height, high_recall);
  // The windows run side by side on the shared sessions, each answer kept in its window's slot
  // and read in plan order below, so the faces do not depend on how many threads took part.
  std::vector<std::optional<Result<std::vector<RawCandidate>>>> found(plan.size());  // none: flat, not run
  std::vector<char> resize_failed(plan.size(), 0);
  auto run_all = [&](DetectorSessions& sessions) -> Result<bool> {
    parallel_for(plan.size(), parallel_threads(plan.size(), 0, 0), [&](std::size_t i) {
      const PyramidWindow& win = plan[i];
      imaging::ResampleOptions options{.kernel = imaging::ResampleKernel::Bilinear, .box = win.box, .threads = 1};
      auto patch = imaging::resample(opaque, win.out_w, win.out_h, options);
      if (!patch) {
        resize_failed[i] = 1;
        found[i] = fail("BlazeFace resize failed: {}", patch.error());
        return;
      }
      if (i > 0 && win.box.width < image.width && flat_patch(*patch)) return;
      found[i] = detect_in_patch(sessions, win.model, *patch, window_placement(win, image.width, image.height));
    });
    return true;
  };
  TRY(manager.with_sessions(run_all));
  std::vector<RawCandidate> candidates;
  bool first = true;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (!found[i]) continue;
    auto& answer = *found[i];
    const PyramidWindow& win = plan[i];
    // The whole-picture passes must work; a tile that fails only loses its own candidates.
    if (!answer) {
      if (resize_failed[i] || first || win.box.width >= image.width) return std::unexpected(std::move(answer).error());
      continue;
    }
    first = false;
    const PatchPlacement place = window_placement(win, image.width, image.height);
    if (win.largest > 0)
      std::erase_if(*answer, [&](const RawCandidate& c) {
        return std::max(c.width * place.scale_x, c.height * place.scale_y) > win.largest;
      });
    std::move(answer->begin(), answer->end(), std::back_inserter(candidates));
  }
  return finalize_candidates(std::move(candidates), image.width, image.height);
}

std::vector<MosaicRegion> faces_to_regions(std::vector<DetectedFace> faces, double threshold) {
  std::vector<MosaicRegion> out;
  for (const auto& f : faces) {
    if (!(f.confidence >= threshold)) continue;
    MosaicRegion r;
    r.x = f.x, r.y = f.y, r.width = f.width, r.height = f.height, r.roll_deg = f.roll_deg;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace velmora::mosaic
