// The cutout's mask steps on values made here: candidate order and choice, the logit transfer,
// sampling and data URLs, brush strokes, and the selection geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "cutout/decoder.h"
#include "cutout/fast_mask.h"
#include "cutout/selection.h"
#include "cutout/strokes.h"
#include "imaging/decode.h"

namespace velmora::cutout {
namespace {

// K candidates whose first `areas[k]` cells are positive.
std::vector<float> candidates(std::initializer_list<std::size_t> areas) {
  std::vector<float> m;
  for (std::size_t a : areas)
    for (std::size_t i = 0; i < kGridCells; ++i) m.push_back(i < a ? 1.0f : -1.0f);
  return m;
}

TEST(CutoutCandidates, AreaOrderScoresAndChoice) {
  const auto masks = candidates({10, 5, 10});
  EXPECT_EQ(area_order(masks, 3), (std::vector<std::size_t>{1, 0, 2}));
  const float scores[] = {0.1f, 0.9f, 0.5f};
  const auto d = rank_mask_candidates(masks, scores, 256, 256, {});
  EXPECT_EQ(d.best, 1u);
  EXPECT_EQ(choose_candidate(d, MaskLevel::Small), 1u);
  EXPECT_EQ(choose_candidate(d, MaskLevel::Medium), 0u);
  EXPECT_EQ(choose_candidate(d, MaskLevel::Large), 2u);
  const auto equal = rank_mask_candidates(candidates({7, 7, 7}), scores, 256, 256, {});
  EXPECT_EQ(choose_candidate(equal, MaskLevel::Small), 0u);
  EXPECT_EQ(choose_candidate(equal, MaskLevel::Medium), 1u);
  EXPECT_EQ(choose_candidate(equal, MaskLevel::Large), 2u);
  // Four candidates, scores output of last dimension 3: the fourth scores 0.
  const std::int64_t shape[] = {1, 1, 3};
  EXPECT_EQ(candidate_scores(scores, shape, 4), (std::vector<float>{0.1f, 0.9f, 0.5f, 0.0f}));
  const float nan_first[] = {NAN, 0.2f};
  EXPECT_EQ(rank_mask_candidates(candidates({1, 1}), nan_first, 256, 256, {}).best, 1u);
}

TEST(CutoutCandidates, ViolatedPointsCostAQuarterOfTheirShare) {
  // Candidate 0 covers cell 0 only; candidate 1 covers the first 1000 cells. Include at cell 0,
  // exclude at cell 500: candidate 1 covers the exclude point and loses 0.25 × 1/2.
  const float scores[] = {0.5f, 0.6f};
  const CutoutPoint points[] = {{0.5f, 0.5f, 1}, {244.5f, 1.5f, 0}};
  const auto d = rank_mask_candidates(candidates({1, 1000}), scores, 256, 256, points);
  EXPECT_EQ(d.best, 0u);
  const float close[] = {0.5f, 0.626f};
  EXPECT_EQ(rank_mask_candidates(candidates({1, 1000}), close, 256, 256, points).best, 1u);
}

TEST(CutoutCandidates, HelpersOnTheirEdges) {
  EXPECT_EQ(binary_mask_from_logits(std::vector<float>{-0.5f, 0.0f, 0.0001f, NAN}),
            (std::vector<std::uint8_t>{0, 0, 255, 0}));
  EXPECT_EQ(binary_mask_from_alpha(std::vector<std::uint8_t>{127, 128}), (std::vector<std::uint8_t>{0, 255}));
  const std::vector<CutoutRegion> regions{{"empty", {}, {}, {}}, {"box", {}, CutoutBox{}, {}}};
  ASSERT_EQ(active_regions(regions).size(), 1u);
  std::vector<float> one(kGridCells, -1.0f);
  one[0] = 1.0f;
  EXPECT_EQ(selection_min_extent(512, 1024, one), 2.0f);
  EXPECT_FALSE(selection_min_extent(512, 1024, std::vector<float>(kGridCells, -1.0f)));
}

TEST(CutoutFastMask, LogitTransferAndSampling) {
  EXPECT_EQ(logit_alpha(0.35f), 255);
  EXPECT_EQ(logit_alpha(0.0f), 128);
  EXPECT_EQ(logit_alpha(-0.35f), 0);
  EXPECT_EQ(logit_alpha(NAN), 0);
  std::vector<float> grid(kGridCells);
  for (std::size_t i = 0; i < kGridCells; ++i) grid[i] = (i % 7) * 0.1f - 0.3f;
  // A 256 × 256 image at its own size is the grid itself.
  const auto direct = logits_to_alpha(grid, 256, 256, {10, 20, 30, 40}, 30, 40);
  ASSERT_EQ(direct.size(), 1200u);
  EXPECT_EQ(direct[0], logit_alpha(grid[20 * 256 + 10]));
  EXPECT_EQ(direct[31], logit_alpha(grid[21 * 256 + 11]));
  // A constant map samples to its own value at any size.
  const auto flat = logits_to_alpha(std::vector<float>(kGridCells, 1.0f), 4000, 3000, {0, 0, 4000, 3000}, 256, 192);
  EXPECT_EQ(flat.size(), 256u * 192);
  EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](std::uint8_t v) { return v == 255; }));
  EXPECT_TRUE(logits_to_alpha(grid, 10, 10, {0, 0, 10, 10}, 0, 5).empty());
}

TEST(CutoutFastMask, DataUrlHoldsWhiteWithTheMaskAsAlpha) {
  EXPECT_EQ(base64(std::vector<std::uint8_t>{'f', 'o', 'o', 'b'}), "Zm9vYg==");
  EXPECT_EQ(base64(std::vector<std::uint8_t>{'f', 'o', 'o', 'b', 'a'}), "Zm9vYmE=");
  const std::uint8_t mask[] = {10};
  const auto url = mask_data_url(mask, 1, 1);
  ASSERT_TRUE(url);
  const std::string prefix = "data:image/png;base64,";
  ASSERT_EQ(url->rfind(prefix, 0), 0u);
  // Decode the Base64 back and read the PNG's one pixel.
  const std::string b64 = url->substr(prefix.size());
  std::vector<std::uint8_t> bytes;
  unsigned acc = 0;
  int bits = 0;
  for (char c : b64) {
    if (c == '=') break;
    const auto pos = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/").find(c);
    acc = (acc << 6) | static_cast<unsigned>(pos), bits += 6;
    if (bits >= 8) bits -= 8, bytes.push_back(static_cast<std::uint8_t>(acc >> bits));
  }
  const auto decoded = imaging::decode_image_bytes(bytes, false);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(std::vector<std::uint8_t>(decoded->rgba.pixels.begin(), decoded->rgba.pixels.end()),
            (std::vector<std::uint8_t>{255, 255, 255, 10}));
}

TEST(CutoutStrokes, DiscsCapsulesAndNoOps) {
  const auto paint = [](std::vector<BrushStroke> strokes, std::uint8_t fill, std::uint32_t w = 20) {
    std::vector<std::uint8_t> mask(std::size_t{w} * 20, fill);
    paint_strokes(strokes, w, 20, w, 20, mask, 0, 0);
    return mask;
  };
  const auto disc = paint({{BrushMode::Keep, 3, 1.0f, {{10, 10}}}}, 0);
  EXPECT_EQ(disc[10 * 20 + 10], 255);
  EXPECT_EQ(disc[10 * 20 + 16], 0);  // 6 px away: outside the radius
  EXPECT_EQ(disc[0], 0);
  // A radius that scales below one pixel still paints a radius of 1.
  const auto tiny = paint({{BrushMode::Keep, 0.1f, 1.0f, {{5.5f, 5.5f}}}}, 0);
  EXPECT_EQ(tiny[5 * 20 + 5], 255);
  EXPECT_EQ(std::count(tiny.begin(), tiny.end(), 255), 5);  // the centre and its four neighbours at distance 1
  // A capsule covers the segment between its points.
  const auto line = paint({{BrushMode::Erase, 1.5f, 1.0f, {{2, 10}, {18, 10}}}}, 255);
  EXPECT_EQ(line[10 * 20 + 9], 0);
  EXPECT_EQ(line[2 * 20 + 9], 255);
  EXPECT_EQ(paint({{BrushMode::Keep, 3, 0.8f, {}}}, 7), std::vector<std::uint8_t>(400, 7));
  EXPECT_EQ(paint({{BrushMode::Erase, 3, 0.8f, {{10, 10}}}}, 0), std::vector<std::uint8_t>(400, 0));
  EXPECT_EQ(paint({{BrushMode::Keep, 3, 0.8f, {{10, 10}}}}, 255), std::vector<std::uint8_t>(400, 255));
  EXPECT_EQ(paint({{BrushMode::Keep, NAN, 0.8f, {{NAN, 10}}}}, 9), std::vector<std::uint8_t>(400, 9));
  // Edge strokes leave the mask and mark the edge map unknown.
  std::vector<std::uint8_t> mask(400, 0), edge(400, 0);
  const std::vector<BrushStroke> edge_stroke{{BrushMode::Edge, 2, 0.8f, {{10, 10}}}};
  paint_strokes(edge_stroke, 20, 20, 20, 20, mask, 0, 0, edge);
  EXPECT_EQ(mask, std::vector<std::uint8_t>(400, 0));
  EXPECT_EQ(edge[10 * 20 + 10], 128);
}

TEST(CutoutSelection, RenderGeometry) {
  struct Case {
    std::optional<CutoutRect> view;
    std::optional<float> scale;
    std::uint32_t w, h;
    bool cropped;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 1440, 1080, false},
      {std::nullopt, 0.25f, 1000, 750, false},
      {std::nullopt, 5.0f, 4000, 3000, false},
      {std::nullopt, 0.0f, 1, 1, false},
      {CutoutRect{0, 0, 4000, 3000}, 1.0f, 4000, 3000, false},
      {CutoutRect{100, 100, 200, 200}, 1.0f, 328, 328, true},
  };
  for (const auto& c : cases) {
    const auto g = render_geometry(4000, 3000, c.view, c.scale);
    EXPECT_EQ(g.out_w, c.w);
    EXPECT_EQ(g.out_h, c.h);
    EXPECT_EQ(g.cropped, c.cropped);
  }
  const auto g = render_geometry(4000, 3000, CutoutRect{100, 100, 200, 200}, 1.0f);
  EXPECT_EQ(g.render.x, 36u);
  EXPECT_EQ(g.view_in_output.x, 64u);
  EXPECT_EQ(g.view_in_output.width, 200u);
  const auto beyond = render_geometry(400, 300, CutoutRect{9000, 10, 0, 5}, 1.0f);
  EXPECT_EQ(beyond.view.x, 399u);
  EXPECT_EQ(beyond.view.width, 1u);
}

}  // namespace
}  // namespace velmora::cutout
