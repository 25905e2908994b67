#pragma once
// Hierarchical colour clustering of an RGBA raster: same-colour regions grown in one pixel pass,
// then merged from the smallest upwards into their most similar neighbour, the distinct ones
// kept as layers stacked over what they merged into.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <vector>

#include "clustrum/color.h"
#include "clustrum/path/compound.h"

namespace velmora::clustrum {

using ClusterIndex = std::uint32_t;  // 0 is the key's

struct ColorSum {
  std::array<std::uint32_t, 4> sum{};
  void add(Color c);
  void add(const ColorSum& other);
  Color mean(std::uint32_t count) const;  // stops on a zero count
};

struct ClustersView;

struct ColorCluster {
  std::vector<std::uint32_t> indices;  // pixel indices y·width + x
  std::vector<std::uint32_t> holes;
  PixelRect rect;
  std::uint32_t hollow_children = 0;
  std::uint32_t deepened_children = 0;
  ColorSum color_sum;
  std::uint32_t area = 0;
  ColorSum residue_sum;
  std::uint32_t residue_area = 0;
  ClusterIndex parent = 0;

  Color residue_color() const { return residue_sum.mean(residue_area); }
  BinaryImage to_image_with_hole(std::uint32_t width, bool hole) const;
  void render_to_color_image(const ClustersView& view, ColorImage& image) const;
  // Every 4-connected piece of the cluster, with its holes, in image coordinates.
  CompoundPath to_compound_path(const ClustersView& view, bool hole, PathMode mode, std::size_t max_iterations,
                                double corner_threshold, double segment_length, double splice_threshold) const;
};

struct NeighbourInfo {
  ClusterIndex index = 0;
  std::int32_t difference = 0;
};

struct ClusteringConfig {
  bool diagonal_merge = false;
  std::uint32_t hierarchy_limit = 0;
  std::uint32_t pixels_per_tick = 1;
  std::size_t min_layer_area = 0;
  std::size_t max_layer_area = 0;
  std::int32_t is_same_color_a = 0;
  std::int32_t same_color_tolerance = 0;
  std::int32_t deepen_threshold = 0;
  std::size_t max_hollow_neighbours = 0;
  Color key_color;
  bool discard_key_pixels = false;
};

struct ClusterSet {
  PixelBytes pixels;
  std::vector<ColorCluster> clusters;
  std::vector<ClusterIndex> cluster_indices;
  std::vector<ClusterIndex> output;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct ClustersView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::vector<ColorCluster>& clusters;
  const std::vector<ClusterIndex>& cluster_indices;
  const std::vector<ClusterIndex>& output;

  static ClustersView of(const ClusterSet& set) {
    return {set.width, set.height, set.clusters, set.cluster_indices, set.output};
  }
  // Clusters painted from the last in output to the first, so earlier ones lie on top.
  ColorImage to_color_image() const;
};

class BuilderImpl;

// The input of the clustering: the image and the four rules.
struct Builder {
  PixelBytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool diagonal_merge = false;
  std::uint32_t hierarchy_limit = 0;
  std::uint32_t pixels_per_tick = 1;
  Color key_color;
  bool discard_key_pixels = false;
  // Two colours are the same when every channel, shifted right by same_color_shift, differs by
  // at most same_color_tolerance (a rule, not a callback: it is asked several times a pixel).
  std::int32_t same_color_shift = 0;
  std::int32_t same_color_tolerance = 0;
  bool same_color(Color a, Color d) const {
    auto close = [this](std::uint8_t p, std::uint8_t q) {
      return std::abs((p >> same_color_shift) - (q >> same_color_shift)) <= same_color_tolerance;
    };
    return close(a.r, d.r) && close(a.g, d.g) && close(a.b, d.b);
  }
  std::function<bool(const BuilderImpl&, const ColorCluster&, const std::vector<NeighbourInfo>&)> deepen;
  std::function<bool(const BuilderImpl&, const ColorCluster&, const std::vector<NeighbourInfo>&)> hollow;
};

class BuilderImpl {
 public:
  explicit BuilderImpl(Builder builder);
  // One bounded step; true once the work is done.
  bool tick();
  ClusterSet result() &&;
  std::uint32_t width() const { return width_; }
  // The cluster's pixels, less its holes, that lie on its bounding box or beside a pixel not
  // among them. The cluster must be live (its pixels labelled with its index).
  std::size_t boundary_pixel_count(const ColorCluster& cluster) const;

 private:
  struct Area {
    std::size_t pixel_count = 0;
    std::size_t cluster_count = 0;
  };

  Color pixel(std::uint32_t i) const {
    const std::uint8_t* p = pixels_.data() + 4 * std::size_t{i};
    return {p[0], p[1], p[2], p[3]};
  }
  void combine_clusters(ClusterIndex from, ClusterIndex to);
  // Both answer into a buffer kept from call to call (one call per merge, many thousands).
  const std::vector<ClusterIndex>& neighbour_indices(ClusterIndex cluster);
  const std::vector<NeighbourInfo>& neighbour_infos(ClusterIndex cluster, Color mean);
  void stage_1_pixel(std::uint32_t i, std::uint32_t x, std::uint32_t y);
  void join(ClusterIndex c, std::uint32_t i, std::uint32_t x, std::uint32_t y, Color cur, bool set_index);
  void finish_stage_1();
  void stage_1_output();
  void stage_2();
  void stage_2_cluster(ClusterIndex j, std::size_t area);
  void merge_cluster_into(ClusterIndex from, ClusterIndex to, bool deepen, bool hollow);
  std::vector<Area>::iterator find_area(std::size_t pixel_count);

  PixelBytes pixels_;
  std::vector<ColorCluster> clusters_;
  std::vector<ClusterIndex> cluster_indices_;
  std::vector<Area> areas_;
  // Clusters by the pixel count they reached, so that an area entry visits only its own clusters
  // (entries go stale as clusters grow and are checked against the current count).
  std::unordered_map<std::size_t, std::vector<ClusterIndex>> by_count_;
  std::vector<ClusterIndex> output_;
  // The round in which each cluster was last found as a neighbour: a big cluster's border meets
  // the same few neighbours over and over, and this keeps each once without sorting them all.
  std::vector<std::uint32_t> seen_round_;
  std::uint32_t round_ = 0;
  std::vector<ClusterIndex> found_;
  std::vector<NeighbourInfo> infos_;
  // Pixels marked as holes of the cluster being measured, by the round that marked them.
  mutable std::vector<std::uint32_t> hole_round_;
  mutable std::uint32_t hole_mark_ = 0;
  Builder rules_;
  std::uint32_t width_ = 0, height_ = 0;
  std::uint32_t stage_ = 1, iteration_ = 0, next_index_ = 1;
};

// Fills a builder from the configuration (stops with "assertion failed: is_same_color_a < 8")
// and runs it to the end.
class Runner {
 public:
  Runner(ClusteringConfig config, ColorImage image) : config_(config), image_(std::move(image)) {}
  Builder builder();
  ClusterSet run();

 private:
  ClusteringConfig config_;
  ColorImage image_;
};

}  // namespace velmora::clustrum
