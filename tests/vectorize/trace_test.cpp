// Whole traces of small encoded images: the exact SVG where the shapes are fixed, the
// preparation steps (downscale, background flood, pixel reduction) and the errors.

#include <gtest/gtest.h>
#include <png.h>

#include <functional>

#include "imaging/encode.h"
#include "support/png_file.h"
#include "vectorize/trace.h"

namespace velmora::vectorize {
namespace {

using imaging::RgbaImage;

// Builds an RGBA image by asking at for the four bytes of each pixel, row by row from the top
// left.
RgbaImage raster(std::uint32_t w, std::uint32_t h, std::function<std::array<std::uint8_t, 4>(std::uint32_t, std::uint32_t)> at) {
  RgbaImage image;
  image.width = w;
  image.height = h;
  // Widening w first makes the whole product 64-bit on the usual platforms, so large sizes do not
  // wrap in 32 bits.
  image.pixels.resize(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const auto px = at(x, y);
      std::copy(px.begin(), px.end(), image.pixels.begin() + (std::size_t{y} * w + x) * 4);
    }
  return image;
}

// Goes through an encoded PNG, so the tests run the decoder as well as the tracer. An encoder
// error comes back as the result's error, in the same way as a tracing error.
Result<TraceResult> trace(const RgbaImage& image, const VectorizeOptions& options) {
  const auto png = imaging::encode_png_bytes(image);
  if (!png) return fail(png.error());
  return trace_to_svg(*png, options);
}

VectorizeOptions with(VectorCurveMode curve, VectorColorMode color = VectorColorMode::Color) {
  VectorizeOptions o;
  o.curve_mode = curve;
  o.color_mode = color;
  return o;
}

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(Trace, TwoByTwoPixelAndEmptyDocumentsAreExact) {
  const RgbaImage red = raster(2, 2, [](auto, auto) { return std::array<std::uint8_t, 4>{255, 0, 0, 255}; });
  // Both modes give the same text because the outline of a 2 × 2 square has just its four corners,
  // with no step for Polygon mode to flatten.
  for (const auto mode : {VectorCurveMode::Pixel, VectorCurveMode::Polygon}) {
    const auto result = trace(red, with(mode));
    ASSERT_TRUE(result) << result.error();
    // The comparison is byte for byte, so the indent, the attribute order and the space after Z
    // are part of the format. A shape that starts at (0,0) gets no transform.
    EXPECT_EQ(result->svg, std::string(kHead) +
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2 2\" width=\"2\" height=\"2\">\n"
                               "  <path d=\"M0,0 L2,0 L2,2 L0,2 Z \" fill=\"#FF0000\"/>\n"
                               "</svg>\n");
    EXPECT_EQ(result->path_count, 1u);
    EXPECT_EQ(result->color_count, 1u);
    EXPECT_EQ(result->bytes_out, result->svg.size());
    EXPECT_EQ(result->source_format, imaging::SourceFormat::Png);
  }
  // Alpha 0 leaves nothing to trace, whatever colour is stored. That is a success with an empty
  // document that still carries the image size.
  const RgbaImage clear = raster(4, 3, [](auto, auto) { return std::array<std::uint8_t, 4>{9, 9, 9, 0}; });
  const auto empty = trace(clear, {});
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(empty->svg, std::string(kHead) +
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 3\" width=\"4\" height=\"3\">\n"
                            "</svg>\n");
  EXPECT_EQ(empty->path_count, 0u);
  EXPECT_EQ(empty->color_count, 0u);
}

TEST(Trace, BinaryShapesAreTranslatedAndSpecklesDropped) {
  // Black 4×4 square (16 px) at (1,1) and a 15-pixel L at (7,1) on white.
  const RgbaImage image = raster(12, 6, [](std::uint32_t x, std::uint32_t y) {
    const bool square = x >= 1 && x < 5 && y >= 1 && y < 5;
    // The 4 × 4 block without its top right pixel (10,1) has 15 pixels, one fewer than the square.
    // The default speckle filter draws its line between the two.
    const bool l = x >= 7 && x < 11 && y >= 1 && y < 5 && !(x == 10 && y == 1);
    const std::uint8_t v = square || l ? 0 : 255;
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  auto options = with(VectorCurveMode::Pixel, VectorColorMode::Binary);
  const auto kept = trace(image, options);
  ASSERT_TRUE(kept) << kept.error();
  // Path coordinates count from the shape's own corner, and the translate puts the shape back at
  // (1,1).
  EXPECT_NE(kept->svg.find("  <path d=\"M0,0 L4,0 L4,4 L0,4 Z \" fill=\"#000000\" transform=\"translate(1,1)\"/>\n"),
            std::string::npos);
  EXPECT_EQ(kept->path_count, 1u);
  // 0 switches the speckle filter off, so the L comes back as the second path.
  options.filter_speckle = 0;
  EXPECT_EQ(trace(image, options)->path_count, 2u);
  // The filter stays off from the step before. Both black shapes are now holes within the single
  // white path, and the first hole runs down from (1,1) to (1,5), against the direction of the
  // frame.
  options.invert = true;  // white becomes the shape: one frame around two holes
  const auto inverted = trace(image, options);
  EXPECT_EQ(inverted->path_count, 1u);
  EXPECT_NE(inverted->svg.find("<path d=\"M0,0 L12,0 L12,6 L0,6 Z M1,1 L1,5"), std::string::npos) << inverted->svg;
}

TEST(Trace, SplineOutputIsClosedCubicText) {
  const RgbaImage disc = raster(40, 40, [](std::uint32_t x, std::uint32_t y) {
    // 19.5 is the middle of columns 0 to 39, which makes the disc symmetric. Subtracting a double
    // also turns the unsigned x into a floating value, so the left half does not wrap.
    const double dx = x - 19.5, dy = y - 19.5;
    const std::uint8_t v = dx * dx + dy * dy < 15 * 15 ? 0 : 255;
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  const auto result = trace(disc, with(VectorCurveMode::Spline, VectorColorMode::Binary));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->path_count, 1u);
  // Spline text separates coordinates with spaces, where the other modes use commas. Only the
  // start and the end are checked, since the fitted control points are not known by hand.
  EXPECT_NE(result->svg.find("<path d=\"M0 0 C"), std::string::npos) << result->svg;
  EXPECT_NE(result->svg.find("Z \" fill=\"#000000\" transform=\"translate("), std::string::npos);
}

TEST(Trace, OutOfRangeOptionsTraceAsTheirClampedValues) {
  const RgbaImage blobs = raster(48, 32, [](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
    const double dx = x - 16.0, dy = y - 16.0;
    if (dx * dx + dy * dy < 100) return {200, 30, 40, 255};
    // y runs from 5 to 27 here, so blue goes from 185 to 207 and fits in a byte. The gradient
    // gives the colour options something to act on.
    if (x > 30 && y > 4 && y < 28) return {20, 40, static_cast<std::uint8_t>(180 + y), 255};
    return {250, 250, 250, 255};
  });
  using Set = std::function<void(VectorizeOptions&, bool)>;
  // Each entry changes one option: with out true to a value beyond its range, otherwise to the
  // limit it should be clamped to. The colour precision is tried at both ends, 0 against 1 and 9
  // against 8.
  const std::vector<Set> cases = {
      [](VectorizeOptions& o, bool out) { o.layer_difference = out ? -5 : 0; },
      [](VectorizeOptions& o, bool out) { o.color_precision = out ? 0 : 1; },
      [](VectorizeOptions& o, bool out) { o.color_precision = out ? 9 : 8; },
      [](VectorizeOptions& o, bool out) { o.corner_threshold = out ? 200 : 180; },
      [](VectorizeOptions& o, bool out) { o.filter_speckle = out ? 500 : 64; },
      [](VectorizeOptions& o, bool out) { o.path_precision = out ? 9 : 6; },
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Both start from the defaults, so the option under test is the only difference and equal SVG
    // text shows the clamping.
    VectorizeOptions given, clamped;
    cases[i](given, true);
    cases[i](clamped, false);
    const auto a = trace(blobs, given), b = trace(blobs, clamped);
    ASSERT_TRUE(a && b) << i;
    EXPECT_EQ(a->svg, b->svg) << "case " << i;
  }
}

TEST(Trace, DownscaleSizes) {
  struct Case {
    std::uint32_t w, h, max, tw, th;
  };
  // The longer side is brought to the maximum and the other follows: 1000 · 1600 / 3000 = 533.3
  // gives 533. For 10000 × 3 the height would be 0.48, and it is held at 1 so that the image does
  // not vanish. A maximum of 0 means no limit, and a side equal to the maximum is left alone.
  for (const Case c : {Case{3000, 1000, 1600, 1600, 533}, Case{10000, 3, 1600, 1600, 1}, Case{300, 200, 0, 300, 200},
                       Case{300, 200, 300, 300, 200}}) {
    const RgbaImage image = raster(c.w, c.h, [](auto, auto) { return std::array<std::uint8_t, 4>{255, 255, 255, 255}; });
    auto options = with(VectorCurveMode::Pixel, VectorColorMode::Binary);
    options.max_dimension = c.max;
    const auto result = trace(image, options);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->traced_width, c.tw) << c.w;
    EXPECT_EQ(result->traced_height, c.th) << c.w;
    EXPECT_EQ(result->width, c.w);
    // The viewBox has the traced size while width and height keep the source size, so a viewer
    // scales the drawing back up.
    EXPECT_NE(result->svg.find(fmt::format("viewBox=\"0 0 {} {}\" width=\"{}\" height=\"{}\"", c.tw, c.th, c.w, c.h)),
              std::string::npos);
  }
}

TEST(Trace, StopsAndDecoderErrorsReachTheCallerUnwrapped) {
  // 65536 isolated black pixels need more labels than the labelling has.
  const RgbaImage dots = raster(512, 256, [](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t v = (x + y) % 2 == 0 ? 0 : 255;
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  auto options = with(VectorCurveMode::Pixel, VectorColorMode::Binary);
  options.filter_speckle = 0;
  const auto stopped = trace(dots, options);
  ASSERT_FALSE(stopped);
  // The tracing library's Stop does not leave trace_to_svg as an exception: it becomes the
  // result's error, with its text unchanged and no prefix.
  EXPECT_EQ(stopped.error(), "overflow");
  const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(trace_to_svg(garbage, {}));
}

// An 8-bit grey PNG of the levels (x · 37 + y · 11) mod 256, every level somewhere.
imaging::Bytes grey_levels_png(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rows(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      rows[std::size_t{y} * w + x] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
  // The last argument is the row length in bytes, which equals w at one byte per pixel.
  return velmora::test::write_png({.width = w, .height = h, .colour_type = PNG_COLOR_TYPE_GRAY}, rows.data(), w);
}

// A grey source is traced from its levels; the same picture as RGBA takes the general path.
TEST(Trace, GreyLevelsTraceAsTheirRgbaDoes) {
  const std::uint32_t w = 64, h = 24;
  const imaging::Bytes grey = grey_levels_png(w, h);
  const RgbaImage rgba = raster(w, h, [](std::uint32_t x, std::uint32_t y) {
    // This must stay the same formula as in grey_levels_png, or the two sources would show
    // different pictures.
    const auto v = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  const auto rgba_png = imaging::encode_png_bytes(rgba);
  ASSERT_TRUE(rgba_png && !grey.empty());
  // Byte 25 of a PNG is its colour type: 8 bytes of signature, 4 of length, 4 of chunk name, 4 + 4
  // of size and 1 of bit depth come before it. If the encoder had chosen grey, both sources would
  // take the same path and the test would prove nothing.
  ASSERT_NE((*rgba_png)[25], PNG_COLOR_TYPE_GRAY);
  for (const int threshold : {0, 1, 90, 128, 255})
    for (const bool invert : {false, true})
      for (const std::uint32_t max_dimension : {0u, 40u}) {
        SCOPED_TRACE(testing::Message() << threshold << (invert ? " inverted" : "") << ", max " << max_dimension);
        VectorizeOptions o = with(VectorCurveMode::Polygon, VectorColorMode::Binary);
        o.binary_threshold = static_cast<std::uint8_t>(threshold);
        o.invert = invert;
        // 40 is below the width of 64 and forces a downscale to 40 × 15, so the two paths must
        // also agree after resampling. 0 keeps the full size.
        o.max_dimension = max_dimension;
        // With the filter off, even a single differing pixel can show up in the SVG text.
        o.filter_speckle = 0;
        const auto from_grey = trace_to_svg(grey, o);
        const auto from_rgba = trace_to_svg(*rgba_png, o);
        ASSERT_TRUE(from_grey && from_rgba);
        EXPECT_EQ(from_grey->svg, from_rgba->svg);
        EXPECT_EQ(from_grey->traced_width, from_rgba->traced_width);
        EXPECT_EQ(from_grey->width, w);
      }
}

// The background colour is chosen from the corners and cleared by a flood from the border, which
// sets alpha to 0. A pixel of that colour which the flood cannot reach is kept.
TEST(Preparation, BackgroundFloodKeepsEnclosedAndPicksLaterCorner) {
  // Top corners grey, bottom corners white: white wins the tie; the white island inside the
  // grey frame does not touch the border through qualifying pixels and stays.
  RgbaImage image = raster(7, 7, [](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
    if (y == 0) return {128, 128, 128, 255};
    if (x >= 2 && x <= 4 && y >= 2 && y <= 4) return {x == 3 && y == 3 ? std::uint8_t{250} : std::uint8_t{10}, 0, 0, 255};
    return {250, 250, 250, 255};
  });
  // The lambda left the centre pixel (3,3) as (250,0,0). Filling in green and blue makes it the
  // same white as the background, so only the dark frame around it can save it.
  image.pixels[(3 * 7 + 3) * 4 + 1] = 250;
  image.pixels[(3 * 7 + 3) * 4 + 2] = 250;
  remove_background(image);
  auto alpha = [&](std::uint32_t x, std::uint32_t y) { return image.pixels[(std::size_t{y} * 7 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 255);  // grey row stays
  EXPECT_EQ(alpha(0, 6), 0);
  // This pixel is not on the border; the flood gets to it through (0,3).
  EXPECT_EQ(alpha(1, 3), 0);
  EXPECT_EQ(alpha(2, 2), 255);  // the dark frame
  EXPECT_EQ(alpha(3, 3), 255);  // enclosed white
  RgbaImage thin = raster(1, 5, [](auto, auto) { return std::array<std::uint8_t, 4>{255, 255, 255, 255}; });
  remove_background(thin);
  // An image one pixel wide keeps its alpha, although its colour is uniform.
  EXPECT_EQ(thin.pixels[3], 255);
  // The four corners have alpha 100 and the rest is opaque white. With no opaque corner to give a
  // background colour nothing is removed, not even (0,1), a border pixel beside a corner.
  RgbaImage transparent_corners = raster(4, 4, [](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
    if ((x == 0 || x == 3) && (y == 0 || y == 3)) return {255, 255, 255, 100};
    return {255, 255, 255, 255};
  });
  remove_background(transparent_corners);
  EXPECT_EQ(transparent_corners.pixels[(1 * 4 + 0) * 4 + 3], 255);
}

TEST(Preparation, PixelReduction) {
  struct Case {
    VectorColorMode mode;
    std::uint8_t threshold;
    bool invert;
    std::array<std::uint8_t, 4> in, out;
  };
  // In Color mode alpha 127 clears the whole pixel and 128 makes it opaque. In Binary mode a level
  // below the threshold turns black, so at 0 even black becomes white, while at 255 lowering one
  // channel to 254 is enough for black. A transparent pixel counts as white whatever colour it
  // stores, and invert swaps the result afterwards, which makes it black.
  const Case cases[] = {
      {VectorColorMode::Color, 128, false, {10, 20, 30, 127}, {0, 0, 0, 0}},
      {VectorColorMode::Color, 128, false, {10, 20, 30, 128}, {10, 20, 30, 255}},
      {VectorColorMode::Binary, 0, false, {0, 0, 0, 255}, {255, 255, 255, 255}},
      {VectorColorMode::Binary, 0, true, {255, 255, 255, 255}, {0, 0, 0, 255}},
      {VectorColorMode::Binary, 255, false, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {VectorColorMode::Binary, 255, false, {0, 0, 0, 0}, {255, 255, 255, 255}},
      {VectorColorMode::Binary, 255, false, {254, 255, 255, 255}, {0, 0, 0, 255}},
      {VectorColorMode::Binary, 128, true, {0, 0, 0, 0}, {0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    // The reduction changes the image in place, so each case builds its own single pixel.
    RgbaImage image = raster(1, 1, [&](auto, auto) { return c.in; });
    VectorizeOptions o;
    o.color_mode = c.mode;
    o.binary_threshold = c.threshold;
    o.invert = c.invert;
    reduce_pixels(image, o);
    EXPECT_EQ((std::array<std::uint8_t, 4>{image.pixels[0], image.pixels[1], image.pixels[2], image.pixels[3]}), c.out)
        << int(c.in[0]) << " threshold " << int(c.threshold);
  }
}

}  // namespace
}  // namespace velmora::vectorize
