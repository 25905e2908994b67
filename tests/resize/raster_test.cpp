// Executing plans on pixels (identity, composition over a background, transparent padding,
// clipping) and the alpha snap targets of transparent images.

#include <gtest/gtest.h>

#include <cstring>

#include "resize/resize.h"

namespace velmora::resize {
namespace {

using imaging::RgbaImage;

// The buffer starts uninitialised, so the loop has to write every pixel; none may be skipped.
RgbaImage filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  RgbaImage image = RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], px.data(), 4);
  return image;
}

// Touches only the alpha byte and keeps the colour. The rectangle has to lie inside the image, as
// nothing here clips it.
void paint(RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  for (std::uint32_t j = y; j < y + h; ++j)
    for (std::uint32_t i = x; i < x + w; ++i) image.pixels[(std::size_t(j) * image.width + i) * 4 + 3] = 255;
}

// The row offset is computed in size_t so that the product cannot wrap in 32 bits.
std::array<std::uint8_t, 4> at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  std::array<std::uint8_t, 4> px;
  std::memcpy(px.data(), &image.pixels[(std::size_t(y) * image.width + x) * 4], 4);
  return px;
}

TEST(ResizeRaster, IdentityCompositionAndPadding) {
  RgbaImage source = filled(7, 5, {0, 0, 255, 128});
  source.pixels[0] = 9;  // the copy must be the source's own bytes
  ResizePlan same;
  // Source, resized and canvas sizes agree and the offset is 0, so no filter may alter a byte.
  same.resized_width = same.canvas_width = 7, same.resized_height = same.canvas_height = 5;
  for (auto f : {ResampleFilter::Lanczos3, ResampleFilter::Nearest, ResampleFilter::Mitchell})
    EXPECT_EQ(resample_rgba(source, same, f)->pixels, source.pixels);

  ResizePlan pad;
  // An image 7 wide at offset 1 on a canvas 9 wide leaves columns 0 and 8 as padding.
  pad.canvas_width = 9, pad.canvas_height = 5, pad.resized_width = 7, pad.resized_height = 5, pad.offset_x = 1;
  pad.transparent_pad = true;
  // With alpha kept and transparent padding asked for, the red background must not show in the
  // padding or behind the half-transparent blue.
  const RgbaImage png = compose_canvas(source, pad, true, {255, 0, 0});
  EXPECT_EQ(at(png, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(at(png, 2, 2), (std::array<std::uint8_t, 4>{0, 0, 255, 128}));
  // JPEG output: an opaque canvas, the image's own transparency flattened on the background.
  const RgbaImage jpeg = compose_canvas(source, pad, false, {255, 0, 0});
  EXPECT_EQ(at(jpeg, 8, 4), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  // Blue at alpha 128 over red: red keeps 255 * 127 / 255 = 127 and blue gets 255 * 128 / 255 =
  // 128.
  EXPECT_EQ(at(jpeg, 2, 2), (std::array<std::uint8_t, 4>{127, 0, 128, 255}));

  // A hand-made plan whose offset overruns the canvas is clipped, not written past it.
  ResizePlan wild = pad;
  // 5 + 7 = 12 runs past the 9 columns, so only source columns 0 to 3 fit, and canvas column 8
  // shows source column 3.
  wild.offset_x = 5;
  const RgbaImage clipped = compose_canvas(source, wild, true, {});
  EXPECT_EQ(at(clipped, 8, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 128}));
}

TEST(ResizeRaster, ManualTransform) {
  // One opaque pixel on a clear image acts as a marker whose position shows where a corner went.
  RgbaImage image = filled(4, 3, {0, 0, 0, 0});
  image.pixels[3] = 255;  // the top-left pixel
  auto turned = apply_manual_transform(image, 90, false, false);
  ASSERT_TRUE(turned);
  EXPECT_EQ(std::pair(turned->width, turned->height), std::pair(3u, 4u));
  EXPECT_EQ(at(*turned, 2, 0)[3], 255);  // clockwise: top-left goes top-right
  // 360 reduces to no turn, so only the two flips act and the marker goes from (0, 0) to (3, 2).
  auto flipped = apply_manual_transform(image, 360, true, true);
  EXPECT_EQ(at(*flipped, 3, 2)[3], 255);
  // The angle is reduced before it is checked: 405 - 360 = 45 is what the message names.
  EXPECT_EQ(apply_manual_transform(image, 405, false, false).error(), "unsupported rotation angle: 45");
}

TEST(ResizeRaster, AlphaSnapTargets) {
  struct Case {
    const char* what;
    // Each block is x, y, width, height.
    std::vector<std::array<std::uint32_t, 4>> blocks;
    bool transparency;
    std::optional<AlphaRect> bounds;
    // Stays empty for a single connected block, whose box is already the bounds.
    std::vector<AlphaRect> regions;
  };
  // Blocks that touch only at a corner count as one region; a clear column between them makes two.
  // Regions go by size first, then from the top: the 5x5 block leads, then the 3x3 at y = 0 before
  // the one at y = 10. A wholly clear image reports neither transparency nor bounds.
  const Case cases[] = {
      {"empty", {}, false, std::nullopt, {}},
      {"full", {{0, 0, 80, 60}}, false, AlphaRect{0, 0, 80, 60}, {}},
      {"one block", {{10, 20, 30, 40}}, true, AlphaRect{10, 20, 30, 40}, {}},
      {"corner touching", {{0, 0, 5, 5}, {5, 5, 5, 5}}, true, AlphaRect{0, 0, 10, 10}, {}},
      {"one pixel apart", {{0, 0, 5, 5}, {6, 0, 5, 5}}, true, AlphaRect{0, 0, 11, 5}, {{0, 0, 5, 5}, {6, 0, 5, 5}}},
      {"larger first, then top", {{50, 0, 3, 3}, {0, 40, 5, 5}, {0, 10, 3, 3}}, true, AlphaRect{0, 0, 53, 45},
       {{0, 40, 5, 5}, {50, 0, 3, 3}, {0, 10, 3, 3}}},
  };
  for (const auto& c : cases) {
    RgbaImage image = filled(80, 60, {0, 0, 0, 0});
    for (const auto& b : c.blocks) paint(image, b[0], b[1], b[2], b[3]);
    const auto t = analyze_alpha_snap_targets_rgba(image);
    EXPECT_EQ(t.has_transparency, c.transparency) << c.what;
    EXPECT_EQ(t.content_bounds, c.bounds) << c.what;
    EXPECT_EQ(t.regions, c.regions) << c.what;
  }
  // Sixty separate dots, the first twelve smaller: the 48 listed are the larger ones.
  RgbaImage sheet = filled(200, 100, {0, 0, 0, 0});
  // Twenty dots to a row at a spacing of 10, so none touch. The first twelve are 1x2 and the other
  // 48 are 2x2; they come first in scan order, so a list cut before sorting would contain them.
  for (std::uint32_t i = 0; i < 60; ++i) paint(sheet, (i % 20) * 10, (i / 20) * 10, i < 12 ? 1 : 2, 2);
  const auto t = analyze_alpha_snap_targets_rgba(sheet);
  ASSERT_EQ(t.regions.size(), kMaxSnapRegions);
  for (const auto& r : t.regions) EXPECT_EQ(r.width, 2u);
}

}  // namespace
}  // namespace velmora::resize
