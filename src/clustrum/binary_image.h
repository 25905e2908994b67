#pragma once
// One-bit images, their labelling into connected clusters, and the boundary pixels of a shape.

#include <cstdint>
#include <optional>
#include <vector>

#include "clustrum/color.h"
#include "clustrum/point.h"

namespace velmora::clustrum {

// A labelled shape: its pixels in raster order, and their bounds.
struct BinaryCluster {
  std::vector<PointI> points;
  PixelRect rect;
};

struct BinaryClusterSet {
  std::vector<BinaryCluster> clusters;
  PixelRect rect;
};

// A row's stretch of pixels [x0, x1) on row y.
struct PixelRun {
  std::int32_t y, x0, x1;
};

// A labelled shape as the runs of its pixels in raster order, their number and their bounds.
struct BinaryRunCluster {
  std::vector<PixelRun> runs;
  std::size_t size = 0;
  PixelRect rect;
};

// Labelling stops with "overflow" once it has handed out this many labels.
inline constexpr std::size_t kLabelLimit = 65535;

// One byte a pixel: the images here are single shapes cut to their bounds, so speed of access
// matters more than the eight-fold saving of packing.
class BinaryImage {
 public:
  static BinaryImage new_w_h(std::size_t width, std::size_t height);
  // Takes `bits` (one byte a pixel, 0 or 1, row-major, width × height of them) as they are.
  static BinaryImage of_bits(std::size_t width, std::size_t height, PixelBytes bits);
  std::size_t width = 0;
  std::size_t height = 0;

  // Stops with "index out of bounds" for a bit outside the image.
  void set_pixel(std::int64_t x, std::int64_t y, bool value);
  bool get_pixel(std::int64_t x, std::int64_t y) const {
    if (x < 0 || y < 0 || static_cast<std::size_t>(x) >= width || static_cast<std::size_t>(y) >= height) return false;
    return bits_[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] != 0;
  }
  BinaryImage negative() const;
  // Pixels of `value` in the image, and those of them reached from `seeds` (indices y·width + x
  // of pixels of that value) through 4-neighbours of the same value.
  std::size_t count(bool value) const;
  // Pixels of `value` whose upper and left neighbours are not: where labelling hands out a new
  // label, so fewer than kLabelLimit of them cannot make it stop.
  std::size_t label_starts(bool value) const;
  std::size_t count_reached(bool value, const std::vector<std::size_t>& seeds) const;
  // 4-connected, or 8-connected with `diagonal`; stops with "overflow" past 65534 labels.
  BinaryClusterSet to_clusters(bool diagonal) const;
  // The same shapes in the same order, as runs: what an image of each is made from. With `value`
  // false, the 4-connected regions of unset pixels, as the negative's set ones would be.
  std::vector<BinaryRunCluster> to_run_clusters(bool diagonal, bool value = true) const;
  // An image of the rect's size with `points` (image coordinates) set relative to its corner.
  static BinaryImage of_points(const std::vector<PointI>& points, const PixelRect& rect);
  static BinaryImage of_runs(const std::vector<PixelRun>& runs, const PixelRect& rect);
  // Sets the runs' pixels, each moved by (−left, −top); stops with "index out of bounds" for a
  // pixel outside the image.
  void set_runs(const std::vector<PixelRun>& runs, std::int32_t left, std::int32_t top);

 private:
  PixelBytes reached(bool value, const std::vector<std::size_t>& seeds) const;
  // Zero pages until written: the image of a shape is mostly blank outside its runs.
  PixelBytes bits_;
};

// Set pixels without all four neighbours set inside the image.
bool is_boundary_pixel(const BinaryImage& image, std::int64_t x, std::int64_t y);
// The first boundary pixel in row-major order (always the first set pixel), none for an empty image.
std::optional<PointI> first_boundary_pixel(const BinaryImage& image);
// The boundary pixels, row-major (or column-major with `transpose`).
std::vector<PointI> image_boundary_list_transpose(const BinaryImage& image, bool transpose);

}  // namespace velmora::clustrum
