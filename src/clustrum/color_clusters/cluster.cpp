// One colour cluster as an image, a count, a colour and a compound path; the rendered view.

#include "clustrum/color_clusters/clusters.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

void ColorSum::add(Color c) {
  sum[0] += c.r;
  sum[1] += c.g;
  sum[2] += c.b;
  sum[3] += c.a;
}

void ColorSum::add(const ColorSum& other) {
  for (std::size_t i = 0; i < 4; ++i) sum[i] += other.sum[i];
}

// The count must be the number of colours added, so that each quotient fits a byte.
Color ColorSum::mean(std::uint32_t count) const {
  return {static_cast<std::uint8_t>(checked_div(sum[0], count)), static_cast<std::uint8_t>(checked_div(sum[1], count)),
          static_cast<std::uint8_t>(checked_div(sum[2], count)), static_cast<std::uint8_t>(checked_div(sum[3], count))};
}

namespace {

// One 4-connected piece that reaches all four sides of the image: its own image is this one, so
// labelling the pieces and copying the one found can be skipped (unless labelling could run
// out of labels, when it must run to stop as it would).
bool fills_as_one_piece(const BinaryImage& image) {
  const std::size_t w = image.width, h = image.height;
  if (w == 0 || h == 0 || image.label_starts(true) >= kLabelLimit) return false;
  auto row_set = [&](std::size_t y) {
    for (std::size_t x = 0; x < w; ++x)
      if (image.get_pixel(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y))) return true;
    return false;
  };
  auto column_set = [&](std::size_t x) {
    for (std::size_t y = 0; y < h; ++y)
      if (image.get_pixel(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y))) return true;
    return false;
  };
  // Touching all four sides means that a single piece would have this whole image as its bounding
  // box.
  if (!row_set(0) || !row_set(h - 1) || !column_set(0) || !column_set(w - 1)) return false;
  // Ends within the first row, which is known to hold a set pixel. If the fill from there reaches
  // as many pixels as are set in total, there is no second piece.
  std::size_t first = 0;
  while (!image.get_pixel(static_cast<std::int64_t>(first % w), static_cast<std::int64_t>(first / w))) ++first;
  return image.count_reached(true, {first}) == image.count(true);
}

}  // namespace

// Draws the cluster in an image the size of its rectangle; width is that of the whole picture.
// With width 10, pixel 37 is (7, 3), which a rectangle at left 5, top 2 turns into (2, 1).
BinaryImage ColorCluster::to_image_with_hole(std::uint32_t width, bool hole) const {
  BinaryImage image =
      BinaryImage::new_w_h(static_cast<std::size_t>(rect.width()), static_cast<std::size_t>(rect.height()));
  const auto w = static_cast<std::int64_t>(width);
  auto bit = [&](std::uint32_t p, bool value) {
    const std::int64_t x = static_cast<std::int64_t>(p) % w - rect.left;
    const std::int64_t y = static_cast<std::int64_t>(p) / w - rect.top;
    image.set_pixel(x, y, value);
  };
  for (const std::uint32_t p : indices) bit(p, true);
  // Holes must be cleared last, because a hollow child's pixels are also in indices after the
  // merge.
  if (hole)
    for (const std::uint32_t p : holes) bit(p, false);
  return image;
}

// Uses the residue colour, which leaves out children kept as layers of their own. Holes are
// painted over too, as those layers come earlier in output and are drawn later.
void ColorCluster::render_to_color_image(const ClustersView& view, ColorImage& image) const {
  const Color color = residue_color();
  for (const std::uint32_t p : indices) image.set_pixel(p % view.width, p / view.width, color);
}

CompoundPath ColorCluster::to_compound_path(const ClustersView& view, bool hole, PathMode mode,
                                            std::size_t max_iterations, double corner_threshold, double segment_length,
                                            double splice_threshold) const {
  const BinaryImage image = to_image_with_hole(view.width, hole);
  if (fills_as_one_piece(image))
    return image_to_compound_path({rect.left, rect.top}, image, mode, max_iterations, corner_threshold, segment_length,
                                  splice_threshold);
  CompoundPath out;
  for (const BinaryRunCluster& piece : image.to_run_clusters(false)) {
    // The piece's rectangle is relative to the cluster image, so both corners are added to get
    // picture coordinates.
    const PointI offset{piece.rect.left + rect.left, piece.rect.top + rect.top};
    const BinaryImage piece_image = BinaryImage::of_runs(piece.runs, piece.rect);
    CompoundPath part = image_to_compound_path(offset, piece_image, mode, max_iterations, corner_threshold,
                                               segment_length, splice_threshold);
    for (auto& element : part.paths) out.paths.push_back(std::move(element));
  }
  return out;
}

ColorImage ClustersView::to_color_image() const {
  ColorImage image = ColorImage::new_w_h(width, height);
  for (auto it = output.rbegin(); it != output.rend(); ++it) {
    if (*it >= clusters.size()) stop_out_of_bounds(*it, clusters.size());
    clusters[*it].render_to_color_image(*this, image);
  }
  return image;
}

// Moves the pixels out of image_, so it can serve a Runner only once, whether called directly or
// through run.
Builder Runner::builder() {
  if (config_.is_same_color_a >= 8) stop("assertion failed: is_same_color_a < 8");
  // The rules capture this copy by value and so do not depend on the Runner staying alive.
  const ClusteringConfig c = config_;
  Builder b;
  b.width = static_cast<std::uint32_t>(image_.width);
  b.height = static_cast<std::uint32_t>(image_.height);
  b.pixels = std::move(image_.pixels);
  b.diagonal_merge = c.diagonal_merge;
  b.hierarchy_limit = c.hierarchy_limit;
  // With zero pixels a tick, stage 1 would never advance and run would loop forever.
  b.pixels_per_tick = std::max<std::uint32_t>(c.pixels_per_tick, 1);
  b.key_color = c.key_color;
  b.discard_key_pixels = c.discard_key_pixels;
  // Shifting by a negative count is undefined, so the shift ends up in 0 to 7. With shift 4 and
  // tolerance 0, 100 and 111 both become 6 and match, while 112 becomes 7.
  const int shift = std::max(c.is_same_color_a, 0);
  b.same_color_shift = shift;
  b.same_color_tolerance = c.same_color_tolerance;
  // Expects infos sorted nearest first and not empty, as stage_2_cluster ensures. The boundary
  // test refuses thin shapes: all 10 pixels of a 2 by 5 strip lie on its boundary, but only 8 of a
  // solid 3 by 3 square.
  b.deepen = [c](const BuilderImpl& impl, const ColorCluster& cluster, const std::vector<NeighbourInfo>& infos) {
    const std::size_t n = cluster.indices.size();
    if (!(c.min_layer_area < n && n < c.max_layer_area)) return false;
    if (c.min_layer_area != 0 && impl.boundary_pixel_count(cluster) >= n) return false;
    return infos[0].difference > c.deepen_threshold;
  };
  // Neighbours are distinct clusters, so a limit of 1 accepts a cluster that touches a single
  // other one.
  b.hollow = [c](const BuilderImpl&, const ColorCluster&, const std::vector<NeighbourInfo>& infos) {
    return infos.size() <= c.max_hollow_neighbours;
  };
  return b;
}

ClusterSet Runner::run() {
  BuilderImpl impl(builder());
  while (!impl.tick()) {
  }
  return std::move(impl).result();
}

}  // namespace velmora::clustrum
