/*
 * Draws image and text watermarks on small known canvases and checks which pixels changed and by
 * how much. Image cases mostly pair a flat canvas with a pure red prepared picture, render through
 * render_watermark_rgba and reduce the difference to a bounding box, so placement can be compared
 * to the pixel. The size and tiling calculations are also called directly, without drawing.
 */
#include <gtest/gtest.h>

#include "watermark/render.h"

namespace velmora::test {
namespace {

using watermark::WatermarkAnchor;
using watermark::WatermarkConfig;
using watermark::WatermarkKind;
using watermark::WatermarkPosition;

imaging::RgbaImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  auto img = imaging::RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) std::copy(px.begin(), px.end(), img.pixels.begin() + i);
  return img;
}

// The renderer takes prepared pictures in premultiplied form. When one is passed in, the
// configured path is not opened.
watermark::PreparedWatermarkImage picture(std::uint32_t w, std::uint32_t h) {
  auto red = solid(w, h, {255, 0, 0, 255});
  return {watermark::premultiply_rgba(red.pixels), w, h};
}

// Full opacity makes the red mark replace the canvas colour, which gives changed_box a strong
// difference to measure. The anchor and position keep their defaults, which centre a single mark.
WatermarkConfig image_mark(double size) {
  WatermarkConfig c;
  c.kind = WatermarkKind::Image;
  c.image_path = "unused.png";
  c.size = size;
  c.opacity = 100;
  return c;
}

struct Box {
  // The box starts inside out, so the first changed pixel sets all four sides through min and max.
  // If nothing changed, right stays -1, which the substitute font check relies on.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.left << "," << b.top << " .. " << b.right << "," << b.bottom << ")";
}

// Where the pixels differ from the untouched canvas by more than half a step of red.
Box changed_box(const imaging::RgbaImage& before, const imaging::RgbaImage& after) {
  Box b;
  for (std::uint32_t y = 0; y < after.height; ++y)
    for (std::uint32_t x = 0; x < after.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * after.width + x) * 4;
      // Only red is compared, and the bytes are promoted to int, so the difference may be negative
      // before abs. Faint antialiased edge pixels fall under 64 and do not widen the box. Both
      // images must have the same size, because one index serves both.
      if (std::abs(after.pixels[i] - before.pixels[i]) < 64) continue;
      b = {std::min(b.left, int(x)), std::min(b.top, int(y)), std::max(b.right, int(x) + 1),
           std::max(b.bottom, int(y) + 1)};
    }
  return b;
}

TEST(WatermarkRender, OpacityZeroLeavesTheRasterAsItIs) {
  auto noise = imaging::RgbaImage::uninitialised(31, 17);
  // The pattern also fills alpha, so some pixels have colours far above their alpha: bytes 4 to 7
  // are 148, 185, 222 and 3. A round trip through premultiplied form would lose such values, so
  // equality shows that the pixels were passed through untouched.
  for (std::size_t i = 0; i < noise.pixels.size(); ++i) noise.pixels[i] = static_cast<std::uint8_t>(i * 37 % 256);
  WatermarkConfig text;
  text.text = "Velmora";
  text.opacity = 0;
  auto same = watermark::render_watermark_rgba(noise, text, nullptr);
  ASSERT_TRUE(same) << same.error();
  EXPECT_EQ(same->pixels, noise.pixels);

  auto missing_file = image_mark(10);
  missing_file.opacity = 0;
  missing_file.image_path = "/nonexistent/logo.png";
  EXPECT_TRUE(watermark::render_watermark_rgba(noise, missing_file, nullptr)) << "the picture is never opened";
  EXPECT_TRUE(watermark::render_watermark_rgba(imaging::RgbaImage{}, text, nullptr)) << "even at zero size";

  // The empty image that was accepted at opacity 0 is refused once there is something to draw.
  text.opacity = 40;
  EXPECT_EQ(watermark::render_watermark_rgba(imaging::RgbaImage{}, text, nullptr).error(),
            "invalid image dimensions (0x0)");
  // Settings are validated before the opacity shortcut, so a negative margin is reported even when
  // nothing would be drawn.
  text.margin = -1;
  text.opacity = 0;
  EXPECT_EQ(watermark::render_watermark_rgba(noise, text, nullptr).error(), "watermark margin cannot be negative");
}

TEST(WatermarkRender, AnchorsPlaceTheMarkAtTheirEdges) {
  const auto canvas = solid(200, 120, {40, 40, 40, 255});
  const auto red = picture(10, 10);
  // The middle column is (200 - 20) / 2 = 90 and the right one 200 - 8 - 20 = 172. The rows follow
  // in the same way from the height of 120.
  const int columns[3] = {8, 90, 172};  // margin 8, a 20-pixel mark on 200 wide
  const int rows[3] = {8, 50, 92};      // on 120 high
  for (int a = 0; a < 9; ++a) {
    auto c = image_mark(20);
    c.margin = 8;
    // The cast relies on the anchors being numbered row by row from the top left. Number 5, for
    // example, is column 2 and row 1, the right edge at mid height.
    c.anchor = static_cast<WatermarkAnchor>(a);
    auto out = watermark::render_watermark_rgba(canvas, c, &red);
    ASSERT_TRUE(out) << out.error();
    const Box expected{columns[a % 3], rows[a / 3], columns[a % 3] + 20, rows[a / 3] + 20};
    EXPECT_EQ(changed_box(canvas, *out), expected) << "anchor " << a;
  }

  // Turned a quarter, a 40 × 10 mark at the bottom right keeps the margin with its sides exchanged.
  const auto wide = picture(40, 10);
  auto c = image_mark(40);
  c.margin = 8;
  c.anchor = WatermarkAnchor::BottomRight;
  c.rotation = 90;
  auto out = watermark::render_watermark_rgba(canvas, c, &wide);
  ASSERT_TRUE(out) << out.error();
  // The turned mark is 10 wide and 40 high, so it spans 200 - 8 - 10 = 182 to 192 across and 120 -
  // 8 - 40 = 72 to 112 down.
  EXPECT_EQ(changed_box(canvas, *out), (Box{182, 72, 192, 112}));
}

TEST(WatermarkRender, ImageMarksKeepTheirAspectAndOpacity) {
  const auto canvas = solid(300, 300, {0, 0, 0, 255});
  const auto banner = picture(400, 100);
  // For a picture, size sets the drawn width and the height follows from the aspect ratio.
  auto c = image_mark(200);
  c.opacity = 50;
  auto out = watermark::render_watermark_rgba(canvas, c, &banner);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(changed_box(canvas, *out), (Box{50, 125, 250, 175})) << "400 x 100 drawn 200 x 50, centred";
  const std::size_t centre = (150 * 300 + 150) * 4;
  EXPECT_NEAR(out->pixels[centre], 128, 1) << "half of full red over black";
  EXPECT_EQ(out->pixels[centre + 3], 255);

  // A thin picture at the largest size is 40,960,000 pixels tall: only the canvas part is drawn.
  const auto sliver = picture(1, 10000);
  auto tall = image_mark(4096);
  auto all = watermark::render_watermark_rgba(solid(64, 64, {0, 0, 0, 255}), tall, &sliver);
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(changed_box(solid(64, 64, {0, 0, 0, 255}), *all), (Box{0, 0, 64, 64}));
  // At width 4 the picture would be 40,000 pixels tall. Centred on 300 pixels it covers 148 to 152
  // across and is cut at the top and bottom.
  tall.size = 4;
  auto stripe = watermark::render_watermark_rgba(canvas, tall, &sliver);
  ASSERT_TRUE(stripe) << stripe.error();
  EXPECT_EQ(changed_box(canvas, *stripe), (Box{148, 0, 152, 300}));
}

TEST(WatermarkRender, TilesCoverTheImageAndStopAtTheCap) {
  WatermarkConfig c = image_mark(10);
  c.position = WatermarkPosition::Tile;
  c.gap_x = c.gap_y = 0;
  auto grid = watermark::geometry::tile_grid(c, 10, 10, 100, 100);
  EXPECT_EQ(grid.nx, 9);
  EXPECT_EQ(grid.ny, 9);
  // A side of 10000 pixels would take 1000 ten-pixel marks in a row, but both counts stop at 400.
  grid = watermark::geometry::tile_grid(c, 10, 10, 10000, 10000);
  EXPECT_EQ(grid.nx, 400);
  EXPECT_EQ(grid.ny, 400);

  const auto canvas = solid(100, 100, {0, 0, 0, 255});
  const auto red = picture(8, 8);
  for (double rotation : {0.0, 30.0}) {
    c.rotation = rotation;
    auto out = watermark::render_watermark_rgba(canvas, c, &red);
    ASSERT_TRUE(out) << out.error();
    int uncovered = 0;
    // A pixel counts as uncovered when its red is below 100, roughly 39% coverage over black. This
    // tolerates blended seams between turned tiles but catches real gaps.
    for (std::size_t i = 0; i < out->pixels.size(); i += 4) uncovered += out->pixels[i] < 100;
    // Turned marks meet along antialiased seams that stay more than half covered.
    EXPECT_EQ(uncovered, 0) << "rotation " << rotation;
  }

  // Wider than a Cairo surface may be: the right-hand band is drawn too.
  const auto strip = solid(33000, 4, {0, 0, 0, 255});
  // Cairo image surfaces are limited to 32767 pixels a side. This mark starts at 33000 - 4 =
  // 32996, so it lies wholly beyond what one surface could hold.
  auto right = image_mark(4);
  right.margin = 0;
  right.anchor = WatermarkAnchor::Right;
  auto out = watermark::render_watermark_rgba(strip, right, &red);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(changed_box(strip, *out), (Box{32996, 0, 33000, 4}));
}

TEST(WatermarkRender, MarkSizeFollowsTheShorterSide) {
  WatermarkConfig c;
  c.size_mode = watermark::WatermarkSizeMode::Percent;
  // In percent mode the result is held between 4 and 4096 pixels: 1% of 200 is 2 and is raised to
  // 4, while 100% of 9000 is cut to 4096.
  const std::vector<std::tuple<double, std::uint32_t, std::uint32_t, double>> cases = {
      {10, 1000, 600, 60}, {1, 1000, 600, 6}, {1, 200, 200, 4}, {100, 10000, 9000, 4096}};
  for (const auto& [size, w, h, expected] : cases) {
    c.size = size;
    EXPECT_DOUBLE_EQ(watermark::geometry::mark_size(c, w, h), expected) << size << "% of " << w << "x" << h;
  }
}

TEST(WatermarkRender, TextIsCentredAndHiddenFamiliesMeanTheSystemFont) {
  const auto canvas = solid(400, 200, {0, 0, 0, 255});
  WatermarkConfig c;
  c.text = "Velmora";
  c.opacity = 100;
  auto out = watermark::render_watermark_rgba(canvas, c, nullptr);
  ASSERT_TRUE(out) << out.error();
  const Box ink = changed_box(canvas, *out);
  // The ink of a word need not fill its layout box evenly, so the centre may be off by up to 3
  // pixels.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 200, 3) << ink;
  EXPECT_GT(ink.bottom - ink.top, 20) << ink;
  EXPECT_LT(ink.top, 100);
  EXPECT_GT(ink.bottom, 100) << "the glyph box straddles the centre";

  // A family that starts with a dot or is blank must give exactly the pixels of the run above,
  // which set no family.
  for (const char* family : {".Hidden", "   "}) {
    c.font_family = family;
    auto same = watermark::render_watermark_rgba(canvas, c, nullptr);
    ASSERT_TRUE(same) << same.error();
    EXPECT_EQ(same->pixels, out->pixels) << "family '" << family << "'";
  }
  c.font_family = "No Such Family Anywhere";
  auto substitute = watermark::render_watermark_rgba(canvas, c, nullptr);
  ASSERT_TRUE(substitute) << substitute.error();
  EXPECT_NE(changed_box(canvas, *substitute).right, -1) << "a substitute font draws it";
}

TEST(WatermarkRender, PictureAndColourFailures) {
  const auto canvas = solid(10, 10, {0, 0, 0, 255});
  auto c = image_mark(10);
  // The spaces around the path are trimmed before opening, and the message shows the trimmed path.
  c.image_path = "  /nonexistent/logo.png ";
  EXPECT_EQ(watermark::render_watermark_rgba(canvas, c, nullptr).error(),
            "cannot read watermark image /nonexistent/logo.png: No such file or directory");
  const auto red = picture(2, 2);
  EXPECT_TRUE(watermark::render_watermark_rgba(canvas, c, &red)) << "a prepared picture is drawn as it is";
  // Validation lets a bad colour pass for image marks, but rendering still parses it and reports
  // the failure.
  c.color = "nope";
  EXPECT_EQ(watermark::render_watermark_rgba(canvas, c, &red).error(), "invalid watermark color: nope");
  EXPECT_EQ(watermark::load_watermark_image(" \t").error(), "watermark image path is empty");
}

TEST(WatermarkRender, PremultiplyRounding) {
  // With alpha 128, 200 becomes 200 * 128 / 255 = 100.4, rounded to 100. Alpha 0 clears the colour
  // and 255 keeps it. The last two bytes form no whole pixel and come out as zeros, so the length
  // is kept.
  const std::vector<std::uint8_t> straight = {200, 100, 50, 128, 9, 9, 9, 0, 1, 2, 3, 255, 7, 7};
  const auto pm = watermark::premultiply_rgba(straight);
  const std::vector<std::uint8_t> expected = {100, 50, 25, 128, 0, 0, 0, 0, 1, 2, 3, 255, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(pm.begin(), pm.end()), expected);
}

}  // namespace
}  // namespace velmora::test
