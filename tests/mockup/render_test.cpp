// Pixels computed by hand from the compositing, gradient, shadow and placement rules on small
// canvases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/json_read.h"
#include "mockup/background.h"
#include "mockup/raster.h"
#include "mockup/render.h"
#include "mockup/shadow.h"
#include "mockup/shell.h"

namespace velmora::mockup {
namespace {

// Repeats the four bytes as they are, so the colour is given with straight alpha, not multiplied
// by it.
RgbaImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  auto img = RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) std::copy(px.begin(), px.end(), img.pixels.begin() + i);
  return img;
}

// Does no bounds check, so x and y must lie inside the image.
std::array<std::uint8_t, 4> at(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  const auto* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// In the second case both alphas are 128/255, about 0.502. The result has alpha 0.502 + 0.502 x
// 0.498 = 0.752, or 192, and red 0.502 / 0.752 x 255 = 170, so colours are divided by the
// resulting alpha.
TEST(MockupCompose, BlendOverFollowsStraightAlphaSourceOver) {
  struct Case {
    std::array<std::uint8_t, 4> dst, src, want;
  } cases[] = {
      {{0, 0, 255, 255}, {255, 0, 0, 128}, {128, 0, 127, 255}},
      {{0, 0, 255, 128}, {255, 0, 0, 128}, {170, 0, 85, 192}},
      {{9, 9, 9, 0}, {255, 0, 0, 128}, {255, 0, 0, 128}},  // transparent destination takes the source
      {{1, 2, 3, 4}, {255, 0, 0, 0}, {1, 2, 3, 4}},        // transparent source leaves it
  };
  for (const auto& c : cases) {
    auto dst = solid(1, 1, c.dst);
    blend_over(dst, solid(1, 1, c.src), 0, 0);
    EXPECT_EQ(at(dst, 0, 0), c.want);
  }
  // Clipped at the edges: a source hanging off the left top corner touches only what overlaps.
  auto dst = solid(2, 2, {0, 0, 0, 255});
  // With an offset of -1, -1 the source's lower right pixel lands on 0, 0 and its other three fall
  // outside the canvas.
  blend_over(dst, solid(2, 2, {255, 255, 255, 255}), -1, -1);
  EXPECT_EQ(at(dst, 0, 0)[0], 255);
  EXPECT_EQ(at(dst, 1, 1)[0], 0);
}

TEST(MockupBackground, GradientEndsAreDitheredToTheFormula) {
  MockupBackgroundConfig c;
  c.gradient_from = "#000000";
  c.gradient_to = "#FFFFFF";
  c.gradient_angle_deg = 90;
  auto img = paint_background(4, 1, c).value();
  // Colours are sampled at pixel centres. The first of four lies at 1/8, giving 31.875, which
  // plain rounding would make 32; the dither brings it to 31. The second, at 3/8, gives 95.6 and
  // ends at 96.
  EXPECT_EQ(at(img, 0, 0), (std::array<std::uint8_t, 4>{31, 31, 31, 255}));
  EXPECT_EQ(at(img, 1, 0)[0], 96);
  EXPECT_EQ(at(img, 3, 0), (std::array<std::uint8_t, 4>{223, 223, 223, 255}));

  c.gradient_from = "#102030";
  c.gradient_to = "#F0E0D0";
  c.gradient_angle_deg = 180;  // top to bottom
  img = paint_background(1, 4, c).value();
  // At 1/8 of the way red is 16 + 224/8 = 44 exactly, and green and blue are whole numbers too, so
  // the dither has nothing to change here.
  EXPECT_EQ(at(img, 0, 0), (std::array<std::uint8_t, 4>{44, 56, 68, 255}));
  EXPECT_EQ(at(img, 0, 3), (std::array<std::uint8_t, 4>{212, 200, 188, 255}));
}

TEST(MockupBackground, ModesAndFallbacks) {
  MockupBackgroundConfig c;
  c.mode = MockupBackgroundMode::Solid;
  // Three digits without a hash are accepted, each digit being doubled.
  c.solid_color = "abc";
  EXPECT_EQ(at(paint_background(2, 2, c).value(), 1, 1), (std::array<std::uint8_t, 4>{0xAA, 0xBB, 0xCC, 255}));
  // Five digits form no colour, so the fallback grey is painted instead of an error being
  // returned.
  c.solid_color = "#12345";
  EXPECT_EQ(at(paint_background(2, 2, c).value(), 0, 0), (std::array<std::uint8_t, 4>{0xE5, 0xE7, 0xEB, 255}));
  c.mode = MockupBackgroundMode::Image;
  // A blank path counts as no image and gives the grey as well, whereas a path that names a
  // missing file is reported as an error.
  c.image_path = "   ";
  EXPECT_EQ(at(paint_background(2, 2, c).value(), 0, 0)[0], 0xE5);
  c.image_path = "/nonexistent/backdrop.png";
  EXPECT_EQ(paint_background(2, 2, c).error(), "cannot read background image /nonexistent/backdrop.png: No such file or directory");
  c.mode = MockupBackgroundMode::Transparent;
  EXPECT_EQ(at(paint_background(2, 2, c).value(), 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

  EXPECT_EQ(art_background_presets().size(), 48u);
  // An art preset ignores the two colours; an unknown id paints them.
  MockupBackgroundConfig art;
  art.preset_id = "cosmic-aurora";
  // Both ends are pure red, so a preset that let these colours through would show at once in the
  // red channel.
  art.gradient_from = art.gradient_to = "#FF0000";
  EXPECT_LT(at(paint_background(8, 8, art).value(), 0, 0)[0], 40);  // near #09090D at the top left
  art.preset_id = "no-such-preset";
  EXPECT_GT(at(paint_background(8, 8, art).value(), 0, 0)[0], 250);
}

TEST(MockupShadow, RectangleShadowEdgesMatchTheFormula) {
  auto canvas = solid(40, 40, {0, 0, 0, 0});
  MockupShadowConfig c{MockupShadowPreset::Soft, 1.0f, 0.1f, 0.0f};
  // The canvas starts fully transparent, so the alpha read back is the shadow's own. Inside, 1 -
  // 0.22 x 0.55 = 0.879, or 224. Column 30 is the first outside the rectangle, and by column 33
  // the shadow has faded to nothing.
  draw_rect_shadow(canvas, 10, 10, 20, 20, c, 0, 0);
  EXPECT_EQ(at(canvas, 20, 20)[3], 224);  // inside: 1 - (1 - 0.78)(1 - 0.45)
  EXPECT_EQ(at(canvas, 30, 20)[3], 155);
  EXPECT_EQ(at(canvas, 31, 20)[3], 60);
  EXPECT_EQ(at(canvas, 33, 20)[3], 0);
  EXPECT_EQ(at(canvas, 1, 1)[3], 0);
}

TEST(MockupShadow, PresetsScaleAndNoneDrawsNothing) {
  auto p = resolve_shadow({MockupShadowPreset::Floating, 1.0f, 0.045f, 0.025f});
  ASSERT_TRUE(p);
  // A requested opacity of 1.0 comes out as 0.95 for this preset.
  EXPECT_DOUBLE_EQ(p->opacity, 0.95);
  p = resolve_shadow({MockupShadowPreset::Dramatic, 0.26f, 0.045f, 0.0f});
  // The offset asked for is 0, yet this preset still moves the shadow down by a ratio of 0.015.
  EXPECT_NEAR(p->offset_y_ratio, 0.015, 1e-9);
  EXPECT_FALSE(resolve_shadow({MockupShadowPreset::None, 1, 1, 1}));
  // An opacity this close to zero is treated like the None preset, and no shadow is returned.
  EXPECT_FALSE(resolve_shadow({MockupShadowPreset::Soft, 0.0005f, 0.045f, 0.025f}));
}

TEST(MockupPlacement, ScaleOffsetsAndSizeClamps) {
  DeviceSettings s;
  s.device_scale = 1.0f;
  auto p = place_device(60, 100, 1920, 1440, s);
  // At scale 1 the device fills the height: 60 x 100 becomes 864 x 1440, centred at (1920 - 864) /
  // 2 = 528.
  EXPECT_EQ((std::array<std::int64_t, 4>{p.x, p.y, p.width, p.height}), (std::array<std::int64_t, 4>{528, 0, 864, 1440}));
  s.device_scale = 2.0f;  // acts as 1.3
  p = place_device(60, 100, 1920, 1440, s);
  // 1440 x 1.3 = 1872 is taller than the canvas, so y becomes (1440 - 1872) / 2 = -216; a device
  // may overhang. The x of 398.5 rounds to 399.
  EXPECT_EQ((std::array<std::int64_t, 4>{p.x, p.y, p.width, p.height}), (std::array<std::int64_t, 4>{399, -216, 1123, 1872}));
  s.device_scale = 1.0f;
  s.offset_x = -1.0f;  // acts as -0.6
  // The offset is a share of the canvas width: 528 - 0.6 x 1920 = -624.
  EXPECT_EQ(place_device(60, 100, 1920, 1440, s).x, -624);
  s.offset_x = 0;
  s.device_scale = 0.8f;
  p = place_device(1, 100000, 1920, 1440, s);
  // The true width would be 0.01 pixels and is raised to 16, while the height keeps its 1440 x 0.8
  // = 1152.
  EXPECT_EQ(p.width, 16u);
  EXPECT_EQ(p.height, 1152u);
  EXPECT_EQ(canvas_size(MockupCanvasPreset::R4x3, 3).width, 3840u);
  // A scale of 0 still yields a full-size canvas, not an empty one.
  EXPECT_EQ(canvas_size(MockupCanvasPreset::R9x16, 0).height, 1920u);
}

// The table the interface's preview placement is tested against too (ui/tests/mockup.test.ts).
Json placement_table() {
  // getenv returns null when the variable is unset, and a std::string cannot be built from null,
  // so the current folder is used instead.
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/fixtures/mockup/placement.json");
  return Json::parse(in);
}

TEST(MockupPlacement, TheSharedTableOfPlacementsBarsAndCanvases) {
  const auto table = placement_table();
  // Without this check an empty section would run no cases and pass; the other two sections are
  // guarded the same way.
  ASSERT_FALSE(table["place"].empty());
  for (const auto& c : table["place"]) {
    DeviceSettings s;
    s.device_scale = c["deviceScale"].get<float>();
    s.offset_x = c["offsetX"].get<float>();
    s.offset_y = c["offsetY"].get<float>();
    const auto p = place_device(c["natural"][0], c["natural"][1], c["canvas"][0], c["canvas"][1], s);
    using Box = std::array<std::int64_t, 4>;
    // The box is signed because an overhanging device has negative coordinates. The dumped row
    // tells which case failed.
    EXPECT_EQ((Box{p.x, p.y, p.width, p.height}), c["placement"].get<Box>()) << c.dump();
  }
  ASSERT_FALSE(table["shellBar"].empty());
  for (const auto& c : table["shellBar"]) {
    const auto shell = json::read<BrowserShellVariant>(c["shell"]);
    ASSERT_TRUE(shell) << shell.error();
    EXPECT_EQ(shell_bar_height(*shell, c["screenshotWidth"]), c["height"].get<std::uint32_t>()) << c.dump();
  }
  ASSERT_FALSE(table["canvas"].empty());
  for (const auto& c : table["canvas"]) {
    const auto preset = json::read<MockupCanvasPreset>(c["preset"]);
    ASSERT_TRUE(preset) << preset.error();
    const auto size = canvas_size(*preset, c["scale"].get<std::uint8_t>());
    using Size = std::array<std::uint32_t, 2>;
    EXPECT_EQ((Size{size.width, size.height}), c["size"].get<Size>()) << c.dump();
  }
}

TEST(MockupScreenFit, CoverPanAndContainFill) {
  // Four columns with red 0, 60, 120 and 180, so the red value read back tells which column was
  // shown.
  auto shot = RgbaImage::uninitialised(4, 1);
  for (std::uint8_t x = 0; x < 4; ++x) {
    const std::array<std::uint8_t, 4> px{std::uint8_t(x * 60), 0, 0, 255};
    std::copy(px.begin(), px.end(), shot.pixels.begin() + x * 4);
  }
  // Covering 1 x 1 leaves three spare columns to pan across: 1 shows the last. The -5 below acts
  // as -1 and shows the first.
  EXPECT_EQ(at(fit_screenshot(shot, 1, 1, MockupScreenFit::Cover, "", 1, -1).value(), 0, 0)[0], 180);
  EXPECT_EQ(at(fit_screenshot(shot, 1, 1, MockupScreenFit::Cover, "", -5, 0).value(), 0, 0)[0], 0);

  // An 8 x 8 picture in 8 x 16 leaves four empty rows above and below, so 0, 0 is a fill pixel.
  // With a fully transparent picture the fill is opaque black, and its hidden colour must not leak
  // in.
  auto clear = solid(8, 8, {200, 100, 50, 0});
  for (const char* fill : {" Auto ", "#12"}) {
    auto out = fit_screenshot(clear, 8, 16, MockupScreenFit::Contain, fill, 0, 0).value();
    EXPECT_EQ(at(out, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255})) << fill;
  }
  auto opaque = solid(8, 8, {200, 100, 50, 255});
  // The same call on an opaque picture takes the fill from the picture's own colour.
  auto out = fit_screenshot(opaque, 8, 16, MockupScreenFit::Contain, "auto", 0, 0).value();
  EXPECT_EQ(at(out, 0, 0), (std::array<std::uint8_t, 4>{200, 100, 50, 255}));
}

TEST(MockupRotate, PlaneTurnsCounterClockwise) {
  // 3 x 2: (x, y) of a 3-wide image moves to (y, 2 - x) of the 2-wide result.
  const std::vector<std::uint8_t> plane{1, 2, 3, 4, 5, 6};
  // The input rows are 1 2 3 and 4 5 6; the right-hand column, 3 6, becomes the top row.
  EXPECT_EQ(rotate_plane_ccw(plane, 3, 2), (std::vector<std::uint8_t>{3, 6, 2, 5, 1, 4}));
}

TEST(MockupBlur, BoxBlurKeepsAConstantPlane) {
  const std::vector<float> plane(9 * 7, 42.f);
  // Near the edges the window reaches past the plane. Counting the samples out there as zero would
  // pull these values below 42.
  for (float v : box_blur_plane(plane, 9, 7, 3)) EXPECT_FLOAT_EQ(v, 42.f);
}

}  // namespace
}  // namespace velmora::mockup
