#include "clustrum/path/compound.h"

#include <cmath>
#include <optional>

#include "core/parallel.h"

namespace velmora::clustrum {

namespace {

constexpr double kOutsetRatio = 8.0;

struct BoundaryImage {
  BinaryImage image;
  PointI offset;
};

// The shape with its holes filled, then every hole (a background region touching no edge) in
// an image of its own rectangle. The shape is copied only when it has holes to fill.
struct Boundaries {
  std::optional<BinaryImage> filled;
  std::vector<BoundaryImage> holes;
  const BinaryImage& shape(const BinaryImage& image) const { return filled ? *filled : image; }
  std::size_t size() const { return 1 + holes.size(); }
  const BinaryImage& at(std::size_t j, const BinaryImage& image) const {
    return j == 0 ? shape(image) : holes[j - 1].image;
  }
  PointI offset(std::size_t j) const { return j == 0 ? PointI{0, 0} : holes[j - 1].offset; }
};

Boundaries boundary_images(const BinaryImage& image) {
  Boundaries out;
  // The whole background is labelled a run at a time, and the regions that reach an edge of the
  // image (the outside) are passed over: the holes come in the order of their labels.
  const auto w = static_cast<std::int32_t>(image.width), h = static_cast<std::int32_t>(image.height);
  for (const BinaryRunCluster& hole : image.to_run_clusters(false, /*value=*/false)) {
    const PixelRect& r = hole.rect;
    if (r.left == 0 || r.top == 0 || r.right == w || r.bottom == h) continue;
    if (!out.filled) out.filled = image;
    out.filled->set_runs(hole.runs, 0, 0);
    out.holes.push_back({BinaryImage::of_runs(hole.runs, r), {r.left, r.top}});
  }
  return out;
}

// The outlines of a shape and of its holes are independent: a large shape with holes (often
// most of a photo's trace) spreads them over the idle processors, each into its own place.
constexpr double kPixelsPerThread = 256.0 * 1024;
// Below this many elements a path's text is written faster than threads start.
constexpr std::size_t kElementsWorthThreads = 64;
constexpr double kElementsPerThread = 128;

template <class Make>
void each_outline(const Boundaries& list, const BinaryImage& image, const Make& make) {
  const double work = static_cast<double>(image.width) * static_cast<double>(image.height);
  parallel_for(list.size(), list.size() > 1 ? parallel_threads(list.size(), work, kPixelsPerThread) : 1, make);
}

PointF first_point(const CompoundPathElement& element) {
  return std::visit(
      [](const auto& path) -> PointF {
        using T = std::decay_t<decltype(path)>;
        if constexpr (std::is_same_v<T, PathI>) return path.points.empty() ? PointF{} : to_f64(path.points[0]);
        else return path.points.empty() ? PointF{} : path.points[0];
      },
      element);
}

}  // namespace

std::vector<PathI> image_to_paths(const BinaryImage& image, PathMode mode) {
  std::vector<PathI> out;
  const Boundaries list = boundary_images(image);
  std::vector<PathI> made(list.size());
  each_outline(list, image, [&](std::size_t j) { made[j] = image_to_path(list.at(j, image), j == 0, mode); });
  for (std::size_t j = 0; j < list.size(); ++j) {
    PathI& path = made[j];
    if (path.points.empty()) continue;
    for (PointI& p : path.points) p = p + list.offset(j);
    out.push_back(std::move(path));
  }
  return out;
}

std::vector<Spline> image_to_splines(const BinaryImage& image, std::size_t max_iterations, double corner_threshold,
                                     double segment_length, double splice_threshold) {
  std::vector<Spline> out;
  const Boundaries list = boundary_images(image);
  std::vector<Spline> made(list.size());
  each_outline(list, image, [&](std::size_t j) {
    made[j] = Spline::from_image(list.at(j, image), j == 0, max_iterations, corner_threshold, kOutsetRatio,
                                 segment_length, splice_threshold);
  });
  for (std::size_t j = 0; j < list.size(); ++j) {
    Spline& spline = made[j];
    if (spline.points.size() <= 3) continue;
    for (PointF& p : spline.points) p = p + to_f64(list.offset(j));  // (0, 0) too, as ever: −0 becomes 0
    out.push_back(std::move(spline));
  }
  return out;
}

CompoundPath image_to_compound_path(PointI offset, const BinaryImage& image, PathMode mode, std::size_t max_iterations,
                                    double corner_threshold, double segment_length, double splice_threshold) {
  CompoundPath out;
  if (mode == PathMode::Spline) {
    for (Spline& spline : image_to_splines(image, max_iterations, corner_threshold, segment_length, splice_threshold)) {
      for (PointF& p : spline.points) p = p + to_f64(offset);
      out.paths.emplace_back(std::move(spline));
    }
    return out;
  }
  for (PathI& path : image_to_paths(image, mode)) {
    for (PointI& p : path.points) p = p + offset;
    out.paths.emplace_back(std::move(path));
  }
  return out;
}

CompoundPath to_compound_path(const BinaryCluster& cluster, PathMode mode, std::size_t max_iterations,
                              double corner_threshold, double segment_length, double splice_threshold) {
  const BinaryImage image = BinaryImage::of_points(cluster.points, cluster.rect);
  return image_to_compound_path({cluster.rect.left, cluster.rect.top}, image, mode, max_iterations, corner_threshold,
                                segment_length, splice_threshold);
}

std::pair<std::string, PointF> CompoundPath::to_svg_string(bool close, PointF offset,
                                                           std::optional<std::uint32_t> precision) const {
  if (paths.empty()) return {std::string(), offset};
  const PointF first = first_point(paths[0]);
  const PointF origin{-first.x, -first.y};
  // Integer paths take the origin truncated toward zero.
  const PointI origin_i{static_cast<std::int32_t>(std::trunc(origin.x)),
                        static_cast<std::int32_t>(std::trunc(origin.y))};
  auto append = [&](std::string& text, const CompoundPathElement& element) {
    std::visit(
        [&](const auto& path) {
          using T = std::decay_t<decltype(path)>;
          if constexpr (std::is_same_v<T, PathI>) append_svg(text, path, close, origin_i);
          else if constexpr (std::is_same_v<T, PathF>) append_svg(text, path, close, origin, precision);
          else path.append_svg(text, close, origin, precision);
        },
        element);
  };
  std::string text;
  if (paths.size() < kElementsWorthThreads) {
    for (const auto& element : paths) append(text, element);
    return {std::move(text), offset - origin};
  }
  // Each element's text depends only on the origin: a path of many (a shape with its holes) is
  // written on the idle processors, piece by piece, and joined in order.
  std::vector<std::string> pieces(paths.size());
  parallel_for(paths.size(), parallel_threads(paths.size(), static_cast<double>(paths.size()), kElementsPerThread),
               [&](std::size_t i) { append(pieces[i], paths[i]); });
  std::size_t length = 0;
  for (const std::string& piece : pieces) length += piece.size();
  text.reserve(length);
  for (const std::string& piece : pieces) text += piece;
  return {std::move(text), offset - origin};
}

}  // namespace velmora::clustrum
