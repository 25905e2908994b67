// The four styles, the shadow and the background drawn from a prepared square, and the contour
// loops traced from distance fields.

#include "outline/render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "outline/contour.h"
#include "support/test_app.h"

namespace velmora::outline {
namespace {

using test::Rgba;

// A 40-pixel square on an 80 × 80 transparent canvas, drawn in its own frame: output pixel
// (x, y) is source pixel (x, y); the square spans 20..59, so pixel 59 + k is k − 0.5 away.
class OutlineRender : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_square(dir.path() / "s.png", 80, 80, 40);
    prepared = test::prepare_plain(dir.path() / "s.png");
    config.canvas_mode = OutlineCanvasMode::KeepOriginal;
    config.shadow.enabled = false;
  }
  // The pixel `d` + 0.5 pixels to the right of the square's edge, on its middle row.
  Rgba right_of_edge(int d) {
    const auto image = render_outline(prepared, config);
    EXPECT_EQ(image.width, 80u);
    return test::pixel_at(image, static_cast<std::uint32_t>(60 + d), 40);
  }
  velmora::test::TempDir dir;
  PreparedOutline prepared;
  OutlineConfig config;
};

bool same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST_F(OutlineRender, SolidBandAroundTheSubject) {
  config.width_ratio = 0.2f;  // 8 pixels
  config.color = "red";       // unreadable: white
  EXPECT_TRUE(same(right_of_edge(0), Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(same(right_of_edge(6), Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(same(right_of_edge(12), Rgba{0, 0, 0, 0}));
  EXPECT_TRUE(same(test::pixel_at(render_outline(prepared, config), 40, 40), Rgba{220, 30, 30, 255}));
  config.background_mode = OutlineBackgroundMode::Solid;
  config.background_color = "#0000FF";
  EXPECT_TRUE(same(right_of_edge(12), Rgba{0, 0, 255, 255}));
}

TEST_F(OutlineRender, DoubleBandHasInnerAndOuterRings) {
  config.style = OutlineStyle::Double;
  config.width_ratio = 0.1f, config.outer_width_ratio = 0.1f;  // 4 + 4 pixels
  config.color = "#FFFFFF", config.outer_color = "#2563EB";
  EXPECT_TRUE(same(right_of_edge(1), Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(same(right_of_edge(6), Rgba{0x25, 0x63, 0xEB, 255}));
  EXPECT_EQ(right_of_edge(11).a, 0);
}

TEST_F(OutlineRender, DashedBaseRingAndDashesBeyondIt) {
  config.style = OutlineStyle::Dashed;
  config.dash_base_width_ratio = 0.05f, config.dash_offset_ratio = 0.05f;  // base 2, line at 4
  config.dash_stroke_ratio = 0.05f, config.dash_length_ratio = 0.1f, config.dash_gap_ratio = 0.1f;
  config.dash_base_color = "#FFFFFF", config.dash_color = "#000000";
  EXPECT_TRUE(same(right_of_edge(0), Rgba{255, 255, 255, 255}));
  EXPECT_EQ(right_of_edge(12).a, 0);
  // Along the ring 4 pixels out some pixels are dashes and some are gaps.
  const auto image = render_outline(prepared, config);
  int dark = 0, clear = 0;
  for (std::uint32_t y = 20; y < 60; ++y) {
    const Rgba p = test::pixel_at(image, 63, y);
    dark += p.a > 200 && p.r < 40;
    clear += p.a < 20;
  }
  EXPECT_GT(dark, 4);
  EXPECT_GT(clear, 4);
}

TEST_F(OutlineRender, GlowFadesWithinItsReach) {
  config.style = OutlineStyle::Glow;
  config.color = "#38BDF8";
  config.glow_radius_ratio = 0.1f;  // radius 4, reach 8.6
  const Rgba near = right_of_edge(0);
  EXPECT_GT(near.a, 150);
  EXPECT_GT(near.r, 0x38);  // lightened towards white by the core
  EXPECT_EQ(right_of_edge(10).a, 0);
  config.glow_core_edge = false, config.glow_intensity = 0;
  EXPECT_EQ(right_of_edge(0).a, 0);
}

TEST_F(OutlineRender, ShadowFallsDownAndToTheRight) {
  config.shadow = OutlineShadowConfig{};  // on, 135°, opacity 0.28, black
  config.shadow.blur_ratio = 0;
  config.shadow.distance_ratio = 0.12f;  // 4.8 pixels
  config.width_ratio = 0;
  const auto image = render_outline(prepared, config);
  const Rgba below_right = test::pixel_at(image, 62, 62), above_left = test::pixel_at(image, 17, 17);
  EXPECT_EQ(below_right.r, 0);
  // The crisp edge sits at the subject's own edge, so under the subject it is half the opacity.
  EXPECT_NEAR(below_right.a, 36, 1);  // 0.28 × 0.5 × 255
  EXPECT_EQ(above_left.a, 0);
}

TEST_F(OutlineRender, AutoPadGrowsTheCanvasByTheReach) {
  config.canvas_mode = OutlineCanvasMode::AutoPad;
  config.width_ratio = 0.2f;
  const auto rect = output_rect(prepared, config);
  // reach 8 + 2, margin 0.02 × 40 + 2 around the 40-pixel square at work 36..75.
  EXPECT_EQ(rect.left, 36u - 13u);
  EXPECT_EQ(rect.width, 40u + 2 * 13u);
  EXPECT_EQ(render_outline(prepared, config).width, rect.width);
}

std::vector<float> ring_field(std::uint32_t side, float cx, float cy, float inner, float outer) {
  // The distance outside a disc of radius `outer`, with a hole of radius `inner` when above 0.
  std::vector<float> f(std::size_t{side} * side);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      const float r = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
      f[y * side + x] = r > outer ? r - outer : (inner > 0 && r < inner ? inner - r : 0.0f);
    }
  return f;
}

TEST(OutlineContours, OneClosedLoopAtTheLevel) {
  const auto loops = trace_contours(ring_field(64, 31.5f, 31.5f, 0, 15), 64, 64, 5, 0.01f);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_GE(loops[0].size(), 20u);
  for (const Point& p : loops[0]) {
    const float r = std::hypot(p.x * 64 - 32, p.y * 64 - 32);
    EXPECT_NEAR(r, 20, 0.6f);
  }
  EXPECT_TRUE(trace_contours(ring_field(64, 31.5f, 31.5f, 0, 15), 64, 64, 5, 10.0f).empty());
  EXPECT_TRUE(trace_contours(ring_field(64, 31.5f, 31.5f, 0, 15), 64, 64, 500, 0).empty());
  EXPECT_TRUE(trace_contours({0.0f}, 1, 1, 1, 0).empty());
}

TEST(OutlineContours, HoleGivesASecondLoopAfterTheOuter) {
  const auto loops = trace_contours(ring_field(80, 39.5f, 39.5f, 20, 30), 80, 80, 4, 0.01f);
  ASSERT_EQ(loops.size(), 2u);
  const auto radius = [](const Point& p) { return std::hypot(p.x * 80 - 40, p.y * 80 - 40); };
  EXPECT_NEAR(radius(loops[0][0]), 34, 1);
  EXPECT_NEAR(radius(loops[1][0]), 16, 1);
}

}  // namespace
}  // namespace velmora::outline
