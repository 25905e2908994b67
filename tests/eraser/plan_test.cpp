// Erase planning: painting strokes into the mask, the regions and context crops, merging, and
// the collapse of more than eight regions into one.
#include "eraser/plan.h"

#include <gtest/gtest.h>

#include <numeric>

namespace velmora::eraser {
namespace {

EraserStroke dot(float x, float y, float r, StrokeMode mode = StrokeMode::Erase) { return {mode, r, {{x, y}}}; }

std::size_t marked(const std::vector<std::uint8_t>& m) { return std::size_t(std::count(m.begin(), m.end(), 255)); }

TEST(RasterizeStrokes, RadiusRulesUnmarkAndOutsideStrokes) {
  // Radius 0, negative or NaN paint as 1: the pixel and its four direct neighbours.
  for (float r : {0.0f, -3.0f, std::nanf("")}) {
    const std::vector<EraserStroke> s = {dot(10.5f, 10.5f, r)};
    const auto m = rasterize_strokes(s, 20, 20);
    EXPECT_EQ(marked(m), 5u) << r;
    EXPECT_EQ(m[10 * 20 + 11], 255);
    EXPECT_EQ(m[11 * 20 + 11], 0);  // diagonal
  }
  const std::vector<EraserStroke> unmarked = {dot(10.5f, 10.5f, 4), dot(10.5f, 10.5f, 2, StrokeMode::Unmark)};
  const auto m = rasterize_strokes(unmarked, 20, 20);
  EXPECT_EQ(m[10 * 20 + 10], 0);
  EXPECT_EQ(m[10 * 20 + 14], 255);
  const std::vector<EraserStroke> outside = {dot(-50, -50, 5), {StrokeMode::Erase, 3, {}}};
  EXPECT_TRUE(plan_regions(rasterize_strokes(outside, 20, 20), 20, 20).empty());
  // A segment is a capsule: the pixel centres within the radius of the line between the points.
  const std::vector<EraserStroke> line = {{StrokeMode::Erase, 1, {{2.5f, 5.5f}, {8.5f, 5.5f}}}};
  const auto l = rasterize_strokes(line, 12, 12);
  EXPECT_EQ(marked(l), 7u + 2 * 7 + 2);  // the row, the rows above and below, the round ends
}

TEST(PlanRegions, SmallImagesGridCellsCropsAndMerging) {
  {  // a small image is one region over the whole image, however scattered the marks
    const std::vector<EraserStroke> s = {dot(5, 5, 2), dot(290, 190, 2)};
    const auto plan = plan_regions(rasterize_strokes(s, 300, 200), 300, 200);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].crop, (Rect{0, 0, 300, 200}));
  }
  {  // 4000 × 3000: cell side 15, a dot covers one cell; its 512 crop is shifted inside the image
    const std::vector<EraserStroke> s = {dot(3995.5f, 7.5f, 1)};
    const auto plan = plan_regions(rasterize_strokes(s, 4000, 3000), 4000, 3000);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].bounds, (Rect{3990, 0, 10, 15}));
    EXPECT_EQ(plan[0].crop, (Rect{3488, 0, 512, 512}));
  }
  // Context crop: a 1000-pixel area gets margin 650, side 2300, cut to a shorter image.
  EXPECT_EQ(context_crop({1000, 100, 1000, 10}, 4000, 1200), (Rect{350, 0, 2300, 1200}));
  // Crops that only touch stay apart; one pixel of overlap merges (into the crop of the union).
  const Rect a{0, 0, 512, 512}, touching{512, 0, 512, 512}, overlapping{511, 0, 512, 512};
  EXPECT_EQ(merge_overlapping_regions({{{100, 100, 10, 10}, a}, {{700, 100, 10, 10}, touching}}, 4000, 3000).size(),
            2u);
  const auto merged =
      merge_overlapping_regions({{{100, 100, 10, 10}, a}, {{700, 100, 10, 10}, overlapping}}, 4000, 3000);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].bounds, (Rect{100, 100, 610, 10}));
  EXPECT_EQ(merged[0].crop, context_crop({100, 100, 610, 10}, 4000, 3000));
}

TEST(PlanRegions, NineSeparateMarksCollapseIntoOneOverTheExactBounds) {
  std::vector<EraserStroke> s;
  for (int i = 0; i < 9; ++i) s.push_back(dot(300.5f + 600 * (i % 3) * 2, 300.5f + 600 * (i / 3) * 2, 1));
  const auto plan = plan_regions(rasterize_strokes(s, 4000, 3000), 4000, 3000);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].bounds, (Rect{299, 299, 2403, 2403}));
  const std::vector<EraserStroke> three(s.begin(), s.begin() + 3);
  EXPECT_EQ(plan_regions(rasterize_strokes(three, 4000, 3000), 4000, 3000).size(), 3u);
}

TEST(Rect, UnionSaturatesAtTheLargestValue) {
  EXPECT_EQ(union_of({10, 10, 5, 5}, {0, 12, 4, 20}), (Rect{0, 10, 15, 22}));
  EXPECT_EQ(union_of({10, 0, 4294967295u, 1}, {0, 0, 1, 1}).width, 4294967295u);
}

}  // namespace
}  // namespace velmora::eraser
