/*
 * Checks the mosaic renderer on generated gradients, from its size formulas to whole images. The
 * helpers gradient and box build the inputs, and same_outside proves that a style stays within its
 * window. Most of the tests set a global style, call render_regions and compare pixels with the
 * source, with a second rendering or with fixed values. Extreme numbers such as NaN, infinity and
 * 1e308 are passed in as well, since regions and styles hold doubles that must end up as pixel
 * positions.
 */
#include "mosaic/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora::mosaic {
namespace {

imaging::RgbaImage gradient(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
  auto img = imaging::RgbaImage::uninitialised(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &img.pixels[(std::size_t(y) * w + x) * 4];
      // The casts wrap modulo 256, so the channels are sawtooth patterns: red is 252 at x = 36 and
      // 3 at x = 37.
      p[0] = std::uint8_t(x * 7), p[1] = std::uint8_t(y * 5), p[2] = std::uint8_t((x + y) * 3), p[3] = alpha;
    }
  return img;
}

MosaicRegion box(double x, double y, double w, double h) {
  MosaicRegion r;
  r.x = x, r.y = y, r.width = w, r.height = h;
  return r;
}

// True when every pixel outside [x0, x1) × [y0, y1) is byte-identical.
bool same_outside(const imaging::RgbaImage& a, const imaging::RgbaImage& b, int x0, int y0, int x1, int y1) {
  // The loops and the index use the size of a, so b must be at least as large and have the same
  // width.
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x) {
      if (int(x) >= x0 && int(x) < x1 && int(y) >= y0 && int(y) < y1) continue;
      for (int c = 0; c < 4; ++c)
        if (a.pixels[(y * a.width + x) * 4 + c] != b.pixels[(y * a.width + x) * 4 + c]) return false;
    }
  return true;
}

TEST(MosaicRender, SizesFollowTheWorkedExample) {
  // A 40 × 60 region with the default padding grows to 52 × 78: the smaller side is 52.
  EXPECT_EQ(mosaic_cell(52, 0.45, true), 6);
  EXPECT_EQ(mosaic_cell(52, 0.45, false), 31);
  EXPECT_NEAR(blur_sigma(52, 0.45, true), 3.848, 1e-9);
  // Radii 3, 3 and 4 mean boxes 7, 7 and 9 wide. Their variances, 4 + 4 + 6.67 = 14.67, add up to
  // nearly 3.848 squared, 14.81, so three box passes stand in for the Gaussian.
  EXPECT_EQ(box_radii(3.848), (std::array<int, 3>{3, 3, 4}));
  EXPECT_EQ(box_radii(blur_sigma(52, 0.45, false)), (std::array<int, 3>{18, 19, 19}));
  // However large the region, the cell size stops at 160.
  EXPECT_EQ(mosaic_cell(1e308, 1, true), 160);
}

// Converting a double that does not fit into an int is undefined in C++, so values have to be
// brought into range first; NaN compares false with both bounds and needs its own answer.
TEST(MosaicRender, SaturatesNanAndHugeValues) {
  EXPECT_EQ(saturate(std::nan(""), 0, 10), 0);
  EXPECT_EQ(saturate(1e300, 0, 10), 10);
  EXPECT_EQ(saturate(-std::numeric_limits<double>::infinity(), -3, 10), -3);
}

TEST(MosaicRender, EachStyleChangesOnlyItsRegionsWindow) {
  const auto src = gradient(120, 90);
  for (const auto style : {MosaicStyle::Mosaic, MosaicStyle::Blur, MosaicStyle::Solid, MosaicStyle::Sticker}) {
    MosaicGlobalStyle g;
    g.style = style;
    // Without padding the window is the box itself: columns 30 to 69 and rows 20 to 59, written
    // below with exclusive ends 70 and 60.
    g.padding_ratio = 0;
    const auto out = render_regions(src, g, {box(30, 20, 40, 40)}, {});
    ASSERT_EQ(out.pixels.size(), src.pixels.size());
    // A sticker's window reaches two pixels past its drawn square.
    const int m = style == MosaicStyle::Sticker ? 2 : 0;
    EXPECT_TRUE(same_outside(src, out, 30 - m, 20 - m, 70 + m, 60 + m)) << int(style);
    // Guards against a style that draws nothing, which would pass the check above.
    EXPECT_NE(src.pixels, out.pixels) << int(style);
  }
}

TEST(MosaicRender, NothingToCoverLeavesTheImageIdentical) {
  // Half-transparent pixels make the comparison stricter, because a needless round trip through
  // blending could change their colours.
  const auto src = gradient(64, 48, 128);
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  MosaicGlobalStyle g;
  // In turn: no region, one wholly outside the 64 × 48 image, a NaN position, an infinite width,
  // and a width of half a pixel.
  const std::vector<std::vector<MosaicRegion>> cases = {
      {}, {box(200, 200, 30, 30)}, {box(nan, 0, 10, 10)}, {box(0, 0, inf, 10)}, {box(5, 5, 0.5, 20)}};
  for (const auto& regions : cases) EXPECT_EQ(render_regions(src, g, regions, {}).pixels, src.pixels);
}

TEST(MosaicRender, HugeAndNanStyleValuesAreHarmless) {
  const auto src = gradient(50, 40);
  MosaicGlobalStyle g;
  g.intensity = std::nan("");
  g.padding_ratio = 1e308;
  g.feather_ratio = -1e308;
  for (const auto style : {MosaicStyle::Mosaic, MosaicStyle::Blur, MosaicStyle::Sticker}) {
    g.style = style;
    // The box ends at 7e307, so it is finite and spans the whole image, but multiplying its size
    // by the padding ratio overflows to infinity.
    auto r = box(-1e308, -1e308, 1.7e308, 1.7e308);
    r.roll_deg = 1e308;
    const auto out = render_regions(src, g, {r, box(10, 10, 1e300, 5)}, {});
    EXPECT_EQ(out.width, 50u);
  }
}

TEST(MosaicRender, SolidKeepsTransparencyAndBadColoursFallBack) {
  auto src = gradient(40, 40, 0);
  MosaicGlobalStyle g;
  g.style = MosaicStyle::Solid;
  g.shape = MosaicShape::Rect;
  g.padding_ratio = 0;
  g.color = "not a colour";
  auto out = render_regions(src, g, {box(0, 0, 40, 40)}, {});
  // This is the alpha of the centre pixel (20, 20): covering a fully transparent pixel must not
  // make it visible.
  EXPECT_EQ(out.pixels[(20 * 40 + 20) * 4 + 3], 0);
  src = gradient(40, 40);
  out = render_regions(src, g, {box(0, 0, 40, 40)}, {});
  const std::uint8_t* p = &out.pixels[(20 * 40 + 20) * 4];
  // The unreadable colour is replaced by 24, 24, 27 instead of being reported as an error.
  EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{24, 24, 27, 255}));
}

TEST(MosaicRender, MosaicCellsAlignToTheImageOrigin) {
  const auto src = gradient(96, 64);
  MosaicGlobalStyle g;
  g.shape = MosaicShape::Rect;
  g.padding_ratio = 0;
  g.adaptive_scale = false;
  g.intensity = 0;  // 4-pixel cells
  const auto out = render_regions(src, g, {box(2, 2, 30, 30), box(32, 2, 30, 30)}, {});
  // Pixels 4..7 of a row share one cell across both regions' common grid.
  for (int x = 33; x < 36; ++x) EXPECT_EQ(out.pixels[(10 * 96 + x) * 4], out.pixels[(10 * 96 + 32) * 4]);
  EXPECT_NE(out.pixels[(10 * 96 + 36) * 4], out.pixels[(10 * 96 + 35) * 4]);
}

TEST(MosaicRender, BuiltinStickersAreSixteenSquaresAndUnknownIdsShowSmile) {
  const auto& stickers = builtin_stickers();
  ASSERT_EQ(stickers.size(), 16u);
  for (const auto& id : builtin_sticker_ids()) {
    ASSERT_TRUE(stickers.contains(id)) << id;
    EXPECT_EQ(stickers.at(id).width, 256u);
    EXPECT_EQ(stickers.at(id).height, 256u);
  }
  const auto src = gradient(80, 80);
  MosaicGlobalStyle g;
  g.style = MosaicStyle::Sticker;
  g.sticker_id = "no-such-sticker";
  const auto unknown = render_regions(src, g, {box(10, 10, 60, 60)}, {});
  g.sticker_id = "smile";
  EXPECT_EQ(unknown.pixels, render_regions(src, g, {box(10, 10, 60, 60)}, {}).pixels);
  // A custom sticker in the map wins over the id.
  g.custom_sticker_path = "red.png";
  imaging::RgbaImage red{4, 4, imaging::PixelBytes(64, 255)};
  // Clearing green and blue leaves all 16 pixels opaque red.
  for (std::size_t i = 0; i < 64; i += 4) red.pixels[i + 1] = red.pixels[i + 2] = 0;
  // The map key must equal custom_sticker_path; sticker_id still says "smile", so red at the
  // centre shows which of the two is preferred.
  const auto custom = render_regions(src, g, {box(10, 10, 60, 60)}, {{"red.png", red}});
  const std::uint8_t* p = &custom.pixels[(40 * 80 + 40) * 4];
  EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{255, 0, 0}));
}

TEST(MosaicRender, StickersTurnWithTheFaceOnlyWhenAsked) {
  const auto src = gradient(100, 100);
  MosaicGlobalStyle g;
  g.style = MosaicStyle::Sticker;
  auto r = box(30, 30, 40, 40);
  const auto upright = render_regions(src, g, {r}, {});
  r.roll_deg = 30;
  EXPECT_NE(render_regions(src, g, {r}, {}).pixels, upright.pixels);
  g.follow_face_roll = false;
  // With following switched off, the 30 degree roll still set on the region must have no effect.
  EXPECT_EQ(render_regions(src, g, {r}, {}).pixels, upright.pixels);
}

}  // namespace
}  // namespace velmora::mosaic
