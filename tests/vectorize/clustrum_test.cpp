// Outlines, polygons, splines and clusters of the tracing library on small shapes whose answers
// are known by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clustrum/color_clusters/clusters.h"
#include "clustrum/path/compound.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {
namespace {

// Rows of '#' (set) and '.' (clear).
BinaryImage image_of(const std::vector<std::string>& rows) {
  // The first row fixes the width, so later rows must have the same length. An empty list gives a
  // 0 × 0 image without reading rows[0].
  BinaryImage image = BinaryImage::new_w_h(rows.empty() ? 0 : rows[0].size(), rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') image.set_pixel(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), true);
  return image;
}

std::vector<PointI> walk(const std::vector<std::string>& rows, bool clockwise, PathMode mode) {
  return image_to_path(image_of(rows), clockwise, mode).points;
}

using Points = std::vector<PointI>;

// Outline points are pixel corners, not centres, with y growing downwards: one pixel at (0,0)
// gives the square from (0,0) to (1,1). A closed walk repeats its start as its last point. Pixel
// mode lists just the corners where the walk turns, so the bar of two pixels has (2,0) but not
// (1,0).
TEST(Outline, WalksAndPolygonsOfSmallShapes) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    bool clockwise;
    PathMode mode;
    Points expected;
  };
  // The L shows what Polygon mode does after the walk. The walk is (0,0) (1,0) (1,1) (2,1) (2,2)
  // (0,2); the step is flattened and the leftover points near the diagonal go too, which leaves
  // the triangle (0,0) (2,2) (0,2). A single pixel is too small for this and shrinks to its start
  // and its repeated end, while the 6 × 5 rectangle keeps its four corners. An image without set
  // pixels gives no points, not even a start.
  const std::vector<Case> cases = {
      {"pixel cw", {"#"}, true, PathMode::Pixel, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"pixel ccw", {"#"}, false, PathMode::Pixel, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}},
      {"bar", {"##"}, true, PathMode::Pixel, {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}},
      {"ring outer only", {"###", "#.#", "###"}, true, PathMode::Pixel, {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}},
      {"L walk", {"#.", "##"}, true, PathMode::Pixel, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {0, 2}, {0, 0}}},
      {"L polygon", {"#.", "##"}, true, PathMode::Polygon, {{0, 0}, {2, 2}, {0, 2}, {0, 0}}},
      {"staircase", {"#...", "##..", "###.", "####"}, true, PathMode::Polygon, {{0, 0}, {4, 4}, {0, 4}, {0, 0}}},
      {"pixel polygon", {"#"}, true, PathMode::Polygon, {{0, 0}, {0, 0}}},
      {"rectangle",
       {"######", "######", "######", "######", "######"},
       true,
       PathMode::Polygon,
       {{0, 0}, {6, 0}, {6, 5}, {0, 5}, {0, 0}}},
      {"empty", {"..", ".."}, true, PathMode::Pixel, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.rows, c.clockwise, c.mode), c.expected) << c.name;
}

TEST(Outline, StaircaseDropsOnlyTheInnerCornerOfAnL) {
  const PathI walked = image_to_path(image_of({"#.", "##"}), true, PathMode::Pixel);
  // The concave corner (1,1) goes and its neighbours stay, so the step becomes one slanted edge
  // from (1,0) to (2,1). Going on to the triangle of the polygon case takes a later
  // simplification.
  EXPECT_EQ(drop_staircase(walked, true).points, (Points{{0, 0}, {1, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 0}}));
}

TEST(Labelling, DiagonalNeighboursAndOverflow) {
  // The flag decides whether pixels that touch only at a corner belong together: two clusters
  // without it, one with it.
  const BinaryImage diagonal = image_of({"#.", ".#"});
  EXPECT_EQ(diagonal.to_clusters(false).clusters.size(), 2u);
  EXPECT_EQ(diagonal.to_clusters(true).clusters.size(), 1u);
  EXPECT_TRUE(image_of({"...", "..."}).to_clusters(false).clusters.empty());
  // A checkerboard of isolated pixels needs one label each: 65535 of them is one too many.
  BinaryImage dots = BinaryImage::new_w_h(512, 256);
  // Half of the 512 · 256 = 131072 pixels are set, which makes 65536, and no two of them share a
  // side, so without the diagonal flag none can join and free a label.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; ++x)
      if ((x + y) % 2 == 0) dots.set_pixel(x, y, true);
  // The library reports failure by throwing Stop. FAIL records the error and returns from the test
  // without throwing, so the catch below cannot hide a missing stop.
  try {
    (void)dots.to_clusters(false);
    FAIL() << "labelling 65536 pixels apart must stop";
  } catch (const Stop& s) {
    EXPECT_STREQ(s.what(), "overflow");
  }
  try {
    // The row just below the image: its index is 256 · 512 + 0 = 131072, the first one past the
    // last pixel.
    dots.set_pixel(0, 256, true);
    FAIL();
  } catch (const Stop& s) {
    EXPECT_STREQ(s.what(), "index out of bounds: 131072 >= 131072");
  }
}

TEST(Labelling, ShapesComeInTheOrderOfTheLabelTheirJoinKept) {
  // The left column (labelled first) joins the larger bar labelled after the lone dot: the
  // joined shape keeps the bar's label, so it comes after the dot though it starts before it.
  const BinaryClusterSet set = image_of({"#.........#", "#.#######..", "#########.."}).to_clusters(false);
  ASSERT_EQ(set.clusters.size(), 2u);
  EXPECT_EQ(set.clusters[0].points, (Points{{10, 0}}));
  // One pixel from the top row, 1 + 7 from the middle row and 9 from the bottom row make 18.
  EXPECT_EQ(set.clusters[1].points.size(), 18u);
  // Right and bottom are exclusive: the shape fills columns 0 to 8 and rows 0 to 2, hence 9 and 3.
  // The rectangle of the whole set also takes in the dot in column 10, so its right side is 11.
  const PixelRect& joined = set.clusters[1].rect;
  EXPECT_EQ((std::vector<int>{joined.left, joined.top, joined.right, joined.bottom}), (std::vector<int>{0, 0, 9, 3}));
  EXPECT_EQ((std::vector<int>{set.rect.left, set.rect.top, set.rect.right, set.rect.bottom}),
            (std::vector<int>{0, 0, 11, 3}));
}

// Labelling by runs must agree with labelling by points in the number, order, size and bounds of
// the shapes and in their pixels. Clusters are compared index by index, so a different order fails
// even when the shapes are the same.
TEST(Labelling, RunsRebuildTheSameShapesAndStopOutsideTheImage) {
  // Joins inside one run (a comb), a hole, diagonal neighbours and the join of the order test.
  const std::vector<std::vector<std::string>> fixtures{{"#.#.#", "#####", "#...#"},
                                                       {"#####", "#...#", "#.#.#", "#...#", "#####"},
                                                       {"#..#", ".##.", "#..#"},
                                                       {"#.........#", "#.#######..", "#########.."}};
  for (const auto& rows : fixtures)
    for (const bool diagonal : {false, true}) {
      SCOPED_TRACE(rows[0] + (diagonal ? " diagonal" : ""));
      const BinaryImage image = image_of(rows);
      const BinaryClusterSet points = image.to_clusters(diagonal);
      const std::vector<BinaryRunCluster> runs = image.to_run_clusters(diagonal);
      ASSERT_EQ(runs.size(), points.clusters.size());
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const PixelRect& r = runs[i].rect;
        EXPECT_EQ(runs[i].size, points.clusters[i].points.size());
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{points.clusters[i].rect.left, points.clusters[i].rect.top,
                                    points.clusters[i].rect.right, points.clusters[i].rect.bottom}));
        // Both images are cropped to the cluster's rectangle, so x and y below count from its top
        // left corner, not from that of the source image.
        const BinaryImage a = BinaryImage::of_runs(runs[i].runs, r);
        const BinaryImage b = BinaryImage::of_points(points.clusters[i].points, r);
        for (std::int64_t y = 0; y < r.height(); ++y)
          for (std::int64_t x = 0; x < r.width(); ++x) EXPECT_EQ(a.get_pixel(x, y), b.get_pixel(x, y)) << x << "," << y;
      }
    }
  // The unset pixels' regions are the negative's shapes, run for run.
  for (const auto& rows : fixtures) {
    const BinaryImage image = image_of(rows);
    // The second argument chooses which pixels are labelled: false takes the unset ones, saving
    // the inverted copy that the next line builds for comparison. Holes and the outer background
    // both count as shapes here.
    const std::vector<BinaryRunCluster> gaps = image.to_run_clusters(false, false);
    const std::vector<BinaryRunCluster> negative = image.negative().to_run_clusters(false);
    // The sizes must match before the loops, which index the second list by the length of the
    // first.
    ASSERT_EQ(gaps.size(), negative.size()) << rows[0];
    for (std::size_t i = 0; i < gaps.size(); ++i) {
      ASSERT_EQ(gaps[i].runs.size(), negative[i].runs.size()) << rows[0];
      for (std::size_t j = 0; j < gaps[i].runs.size(); ++j)
        EXPECT_EQ((std::vector<int>{gaps[i].runs[j].y, gaps[i].runs[j].x0, gaps[i].runs[j].x1}),
                  (std::vector<int>{negative[i].runs[j].y, negative[i].runs[j].x0, negative[i].runs[j].x1}));
    }
  }
  BinaryImage small = BinaryImage::new_w_h(4, 2);
  // Each run breaks one bound of the 4 × 2 image: an end beyond column 3, a row below row 1, a
  // start left of column 0. The first needs a check of its own, because column 4 of row 0 has the
  // row-major index 4, which is still below 8 and would land in row 1.
  for (const PixelRun run : {PixelRun{0, 2, 5}, PixelRun{2, 0, 1}, PixelRun{0, -1, 1}}) {
    try {
      small.set_runs({run}, 0, 0);
      FAIL() << run.y << ": " << run.x0 << ".." << run.x1;
    } catch (const Stop& s) {
      EXPECT_STRNE(s.what(), "");
    }
  }
}

TEST(Compound, RingHasItsHoleCounterClockwiseAndUHasNone) {
  // The offset (5,7) is added to the points of outline and hole alike. The hole goes down first,
  // from (6,8) to (6,9), against the direction of the outline, so it stays empty under the nonzero
  // fill rule as well as under even-odd.
  const CompoundPath ring =
      image_to_compound_path({5, 7}, image_of({"###", "#.#", "###"}), PathMode::Pixel, 10, 1.0, 4.0, 0.8);
  ASSERT_EQ(ring.paths.size(), 2u);
  EXPECT_EQ(std::get<PathI>(ring.paths[0]).points, (Points{{5, 7}, {8, 7}, {8, 10}, {5, 10}, {5, 7}}));
  EXPECT_EQ(std::get<PathI>(ring.paths[1]).points, (Points{{6, 8}, {6, 9}, {7, 9}, {7, 8}, {6, 8}}));
  // The text counts from the outline's start (5,7), so the hole's (6,8) becomes M1,1. Z stands in
  // place of the repeated last point.
  EXPECT_EQ(ring.to_svg_string(true, {0, 0}, 2).first, "M0,0 L3,0 L3,3 L0,3 Z M1,1 L1,2 L2,2 L2,1 Z ");
  // The gap of the U is open to the top edge, so it belongs to the background and adds no path.
  const CompoundPath u =
      image_to_compound_path({0, 0}, image_of({"#.#", "#.#", "###"}), PathMode::Pixel, 10, 1.0, 4.0, 0.8);
  EXPECT_EQ(u.paths.size(), 1u);
  const CompoundPath polygon_hole =
      image_to_compound_path({0, 0}, image_of({"###", "#.#", "###"}), PathMode::Polygon, 10, 1.0, 4.0, 0.8);
  ASSERT_EQ(polygon_hole.paths.size(), 2u);
  // A hole of one pixel shrinks to two equal points in Polygon mode, as a single pixel does, but
  // it keeps its place in the list.
  EXPECT_EQ(std::get<PathI>(polygon_hole.paths[1]).points, (Points{{1, 1}, {1, 1}}));
}

TEST(Spline, SmoothKeepsRightAngledRectangleAndSplineTextChecksItsLength) {
  const PathI rect =
      image_to_path(image_of({"##########", "##########", "##########", "##########", "##########", "##########"}),
                    true, PathMode::Polygon);
  // The angle is π/2, exactly the turn at the rectangle's corners. Only the count is compared:
  // four corners and the repeated start, with nothing added along the edges.
  const PathF smoothed = smooth(rect, 3.141592653589793 / 2, 8.0, 4.0, 10);
  EXPECT_EQ(smoothed.points.size(), rect.points.size());
  try {
    (void)smooth(rect, 1.0, 8.0, 4.0, 0);
    FAIL();
  } catch (const Stop& s) {
    EXPECT_STREQ(s.what(), "assertion failed: max_iterations > 0");
  }
  // One start and three points for a single cubic segment, 1 + 3 · 1 = 4. The offset (1,1) moves
  // each point, so (2,1) is written as 3 2.
  const Spline four{{{0, 0}, {1, 0}, {2, 1}, {3, 3}}};
  EXPECT_EQ(four.to_svg_string(true, {1, 1}, 2), "M1 1 C2 1 3 2 4 4 Z ");
  // Five points leave one over after the first segment, so the text is refused rather than cut
  // short.
  const Spline five{{{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 4}}};
  try {
    (void)five.to_svg_string(true, {0, 0}, 2);
    FAIL();
  } catch (const Stop& s) {
    EXPECT_STREQ(s.what(), "Invalid spline! Length must be 1+3n.");
  }
  // A circle-like blob is fitted into closed cubic segments ending where it started.
  const BinaryImage disc =
      image_of({"..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."});
  // Both angles are passed in radians, converted here from 60 and 45 degrees.
  const Spline spline =
      Spline::from_image(disc, true, 10, 60.0 / 180 * 3.141592653589793, 8.0, 4.0, 45.0 / 180 * 3.141592653589793);
  // One segment needs four points. Stopping here also keeps the unsigned subtraction below from
  // wrapping on an empty spline.
  ASSERT_GE(spline.points.size(), 4u);
  EXPECT_EQ((spline.points.size() - 1) % 3, 0u);
  EXPECT_EQ(spline.points.front(), spline.points.back());
}

TEST(NumberText, FormatsAndLimits) {
  struct Case {
    double value;
    std::optional<std::uint32_t> precision;
    const char* text;
  };
  // Rounding to two places keeps the sign of a value that becomes zero, hence -0, and trailing
  // zeros are dropped, so 3.0 gives 3. Without a precision the text has the digits needed to read
  // back the same double, as 0.1 + 0.2 shows, and large values are written out without an
  // exponent.
  for (const Case& c :
       {Case{-0.001, 2, "-0"}, Case{12.0, std::nullopt, "12"}, Case{10.5, std::nullopt, "10.5"}, Case{2.5, 2, "2.5"},
        Case{3.0, 2, "3"}, Case{2.6, 0, "3"}, Case{0.1 + 0.2, std::nullopt, "0.30000000000000004"},
        Case{1e21, std::nullopt, "1000000000000000000000"}})
    EXPECT_EQ(number_format(c.value, c.precision), c.text) << c.value;
  EXPECT_THROW((void)number_format(1.0, 65536), Stop);
  // Alpha has no place in the text, and a small channel is padded to two digits: 11 becomes 0B.
  EXPECT_EQ((Color{10, 11, 255, 0}.to_hex_string()), "#0A0BFF");
}

// The base settings for the colour tests, which change single fields of it. Pixels of the key
// colour are discarded, and the hierarchy limit is the largest 32-bit value.
ClusteringConfig first_pass(Color key = {}) {
  return {.diagonal_merge = false,
          .hierarchy_limit = 4294967295u,
          .pixels_per_tick = 25600,
          .min_layer_area = 16,
          .max_layer_area = 4,
          .is_same_color_a = 2,
          .same_color_tolerance = 1,
          .deepen_threshold = 16,
          .max_hollow_neighbours = 1,
          .key_color = key,
          .discard_key_pixels = true};
}

ColorImage uniform(std::size_t w, std::size_t h, Color c) {
  ColorImage image = ColorImage::new_w_h(w, h);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) image.set_pixel(x, y, c);
  return image;
}

TEST(ColorClusters, UniformSquareKeyOnlyAndStageOneOutput) {
  const Color grey{90, 100, 110, 255};
  const ClusterSet set = Runner(first_pass(), uniform(2, 2, grey)).run();
  // Output holds indices into set.clusters, not clusters. The grey square is cluster 2 and owns
  // all four pixels.
  ASSERT_EQ(set.output, (std::vector<ClusterIndex>{2}));
  EXPECT_EQ(set.clusters[2].residue_color(), grey);
  EXPECT_EQ(set.clusters[2].indices.size(), 4u);

  // The key equals the field's colour, so no pixel is left to cluster and the result is empty
  // rather than an error.
  EXPECT_TRUE(Runner(first_pass(grey), uniform(3, 3, grey)).run().output.empty());

  // Without a hierarchy every stage-one cluster is output, the smallest first.
  ClusteringConfig flat = first_pass();
  flat.hierarchy_limit = 0;
  EXPECT_EQ(Runner(flat, uniform(2, 2, grey)).run().output, (std::vector<ClusterIndex>{1, 2}));

  ClusteringConfig bad = first_pass();
  // 8 is the first value refused. Construction and run both stand inside the try, so the test
  // holds whichever of them checks.
  bad.is_same_color_a = 8;
  try {
    (void)Runner(bad, uniform(1, 1, grey)).run();
    FAIL();
  } catch (const Stop& s) {
    EXPECT_STREQ(s.what(), "assertion failed: is_same_color_a < 8");
  }
}

TEST(ColorClusters, DistinctSpotBecomesALayerPaintedOverItsParent) {
  // A 6×6 dark spot on a 16×16 light field: different enough to stay a layer of its own.
  ColorImage image = uniform(16, 16, {240, 240, 240, 255});
  for (std::size_t y = 5; y < 11; ++y)
    for (std::size_t x = 5; x < 11; ++x) image.set_pixel(x, y, {20, 20, 20, 255});
  ClusteringConfig config = first_pass();
  // The spot has 6 · 6 = 36 pixels, more than the base maximum of 4. Raised to 256, the area of
  // the whole field, the range from 16 upwards takes it in.
  config.max_layer_area = 256;
  const ClusterSet set = Runner(config, std::move(image)).run();
  ASSERT_EQ(set.output.size(), 2u);
  // The spot is listed before the field that surrounds it, yet the painted picture must show it on
  // top at (7,7).
  EXPECT_EQ(set.clusters[set.output[0]].residue_color(), (Color{20, 20, 20, 255}));
  EXPECT_EQ(set.clusters[set.output[1]].residue_color(), (Color{240, 240, 240, 255}));
  const ColorImage painted = ClustersView::of(set).to_color_image();
  EXPECT_EQ(painted.get_pixel(7, 7), (Color{20, 20, 20, 255}));
  EXPECT_EQ(painted.get_pixel(0, 0), (Color{240, 240, 240, 255}));
  // Two blocks meeting at a corner are traced as two pieces.
  ColorCluster corners;
  // An index is y · width + x, so 5 is 1 · 4 + 1. The rectangle's right and bottom are exclusive.
  corners.indices = {0, 5};  // (0,0) and (1,1) of a 4-wide image
  corners.rect = {0, 0, 2, 2};
  std::vector<ColorCluster> clusters{corners};
  std::vector<ClusterIndex> none;
  const ClustersView view{4, 2, clusters, none, none};
  EXPECT_EQ(corners.to_compound_path(view, false, PathMode::Pixel, 10, 1, 4, 1).paths.size(), 2u);
}

}  // namespace
}  // namespace velmora::clustrum
