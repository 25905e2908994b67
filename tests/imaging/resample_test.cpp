// The resampler against Pillow's Lanczos (an independent implementation of the same kernel and
// box rule), its exactness on flat colour, premultiplied filtering and the row-fed form.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "fixtures.h"
#include "imaging/resample.h"

// g++ 12 warns on designated initializers that leave defaulted members out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace velmora::imaging {
namespace {
namespace fs = std::filesystem;

// The files are bare RGBA bytes with no header, so the caller must know the size: 97 × 61 takes 97
// * 61 * 4 = 23,668 bytes.
RgbaImage load_raw(const fs::path& path, std::uint32_t w, std::uint32_t h) {
  const Bytes bytes = test::read_bytes(path);
  return RgbaImage{w, h, PixelBytes(bytes.begin(), bytes.end())};
}

RgbaImage filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  RgbaImage image = RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::copy(px.begin(), px.end(), &image.pixels[i]);
  return image;
}

// Alpha is random like the colours, so many pixels have a colour above their alpha. The same seed
// gives the same picture.
RgbaImage noise(std::uint32_t w, std::uint32_t h, unsigned seed) {
  RgbaImage image = RgbaImage::uninitialised(w, h);
  std::mt19937 rng(seed);
  for (auto& b : image.pixels) b = static_cast<std::uint8_t>(rng());
  return image;
}

TEST(Resample, MatchesPillowLanczosWithAndWithoutABox) {
  const fs::path dir = test::fixture_dir() / "resample";
  const std::string source_dir = std::getenv("VELMORA_SOURCE_DIR") ? std::getenv("VELMORA_SOURCE_DIR") : ".";
  // Must run before anything is loaded, as the source and the wanted pictures are read from the
  // folder handed to the script. The printed size has to agree with the one passed to load_raw
  // below.
  ASSERT_EQ(test::run_tool({"/usr/bin/python3", source_dir + "/tests/imaging/resample_reference.py", dir.string()}),
            "97 61\n");
  const RgbaImage source = load_raw(dir / "source.rgba", 97, 61);
  struct Case {
    const char* name;
    std::uint32_t w, h;
    // Left, top, width and height in source pixels, fractions allowed; without a value the whole
    // source is used.
    std::optional<SourceBox> box;
  };
  const Case cases[] = {
      {"down", 40, 25, std::nullopt},
      {"up", 150, 100, std::nullopt},
      {"box", 30, 20, SourceBox{10.5, 3.25, 60, 40}},
      {"box_up", 80, 64, SourceBox{20.25, 10, 40, 32}},
  };
  for (const auto& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      auto out = resample(source, c.w, c.h, {.kernel = ResampleKernel::Lanczos3, .box = c.box, .threads = threads});
      ASSERT_TRUE(out) << out.error();
      const RgbaImage want = load_raw(dir / (std::string(c.name) + ".rgba"), c.w, c.h);
      // Pillow rounds to 8 bits between its two passes; we keep floats, so a step of 1 is that rounding.
      EXPECT_LE(test::max_channel_difference(*out, want), 1) << c.name << " threads " << threads;
      // Guards against a small error spread everywhere: a result one level too bright in each
      // channel would pass the limit of 1 above, but its mean of 1 fails here.
      EXPECT_LT(test::mean_channel_difference(*out, want), 0.35) << c.name << " threads " << threads;
    }
  }
}

// Flat input comes back unchanged only if the weights for each output pixel sum to one, also at
// the borders and for a box with fractional edges. The half-transparent colour adds the trip
// through premultiplied values. Rounding to 8 bits there would show: 250 * 128 / 255 is 125.5,
// kept as 125, and 125 * 255 / 128 gives back only 249.
TEST(Resample, FlatColourStaysExactThroughEveryKernel) {
  const RgbaImage flat = filled(123, 77, {200, 31, 7, 255});
  const RgbaImage half = filled(64, 40, {9, 250, 128, 128});
  for (auto kernel : {ResampleKernel::Lanczos3, ResampleKernel::CatmullRom, ResampleKernel::Mitchell,
                      ResampleKernel::Bilinear, ResampleKernel::Nearest}) {
    // The sizes shrink both ways, enlarge both ways, and enlarge the width while shrinking the
    // height.
    for (auto [w, h] : {std::pair{17u, 11u}, std::pair{400u, 300u}, std::pair{123u, 5u}}) {
      auto out = resample(flat, w, h, {.kernel = kernel, .box = SourceBox{3.5, 0.25, 100.75, 70}});
      ASSERT_TRUE(out);
      EXPECT_EQ(test::max_channel_difference(*out, filled(w, h, {200, 31, 7, 255})), 0) << int(kernel);
      auto translucent = resample(half, w, h, {.kernel = kernel});
      ASSERT_TRUE(translucent);
      EXPECT_EQ(test::max_channel_difference(*translucent, filled(w, h, {9, 250, 128, 128})), 0) << int(kernel);
    }
  }
}

TEST(Resample, TransparentNeighboursLendNoColour) {
  // Left half red at half alpha, right half transparent black: a straight-alpha filter would pull
  // the edge towards black.
  RgbaImage image = filled(40, 8, {0, 0, 0, 0});
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 20; ++x) {
      std::uint8_t* p = &image.pixels[(y * 40 + x) * 4];
      p[0] = 255, p[3] = 128;
    }
  // The colour edge at source column 20 falls at 20 * 13 / 40 = 6.5, inside output column 6, so
  // that column must mix red with transparent pixels.
  auto out = resample(image, 13, 3);
  ASSERT_TRUE(out);
  for (std::size_t i = 0; i < out->pixels.size(); i += 4) {
    const std::uint8_t* p = &out->pixels[i];
    // A fully transparent pixel has no colour to judge. Every other one, however faint, must still
    // be pure red.
    if (p[3] == 0) continue;
    EXPECT_EQ(p[0], 255) << "pixel " << i / 4;
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
  }
  // Premultiplied input stays premultiplied: colour never exceeds alpha.
  auto pre = resample(noise(50, 50, 3), 21, 34, {.alpha = AlphaMode::Premultiplied});
  ASSERT_TRUE(pre);
  // Since noise() holds colours above their alpha, this bound needs the output colour to be
  // limited to alpha, not just averaged.
  for (std::size_t i = 0; i < pre->pixels.size(); i += 4)
    for (int c = 0; c < 3; ++c) ASSERT_LE(pre->pixels[i + c], pre->pixels[i + 3]);
}

TEST(Resample, NearestPicksSourcePixels) {
  const RgbaImage source = noise(9, 7, 11);
  auto out = resample(source, 30, 4, {.kernel = ResampleKernel::Nearest});
  ASSERT_TRUE(out);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 30; ++x) {
      // Whole-number form of (x + 0.5) * 9 / 30, the source pixel under the centre of the output
      // pixel. For x = 29 it is 59 * 9 / 60 = 8, the last column, and for y = 3 it is 7 * 7 / 8 =
      // 6, the last row.
      const std::uint32_t sx = (x * 2 + 1) * 9 / 60, sy = (y * 2 + 1) * 7 / 8;
      ASSERT_EQ(0, std::memcmp(&out->pixels[(y * 30 + x) * 4], &source.pixels[(sy * 9 + sx) * 4], 4)) << x << "," << y;
    }
}

TEST(Resample, RowFedEqualsWholeAndThreaded) {
  const RgbaImage source = noise(301, 203, 5);
  const ResampleOptions options{.kernel = ResampleKernel::Mitchell, .box = SourceBox{1.5, 2.5, 290, 190}, .threads = 1};
  auto whole = resample(source, 77, 150, options);
  ASSERT_TRUE(whole);
  auto threaded = resample(source, 77, 150, {.kernel = options.kernel, .box = options.box, .threads = 7});
  ASSERT_TRUE(threaded);
  // Compared byte for byte, so splitting the work between threads may not change even the
  // rounding.
  EXPECT_EQ(whole->pixels, threaded->pixels);
  auto fed = RowResampler::make(301, 203, 77, 150, options);
  ASSERT_TRUE(fed);
  // Rows go in from top to bottom in blocks of 10, and the last block has only 203 - 200 = 3. The
  // box ends at row 2.5 + 190 = 192.5, so that block lies wholly below it and must still be
  // accepted.
  for (std::uint32_t y = 0; y < 203; y += 10)
    fed->push_rows(source.pixels.data() + y * source.stride(), source.stride(), std::min(10u, 203 - y));
  // The picture is taken only once the resampler says it is complete.
  ASSERT_TRUE(fed->done());
  EXPECT_EQ(fed->take().pixels, whole->pixels);
}

TEST(Resample, RefusesEmptySizesAndBoxesOutsideTheSource) {
  const RgbaImage source = filled(10, 10, {1, 2, 3, 255});
  EXPECT_EQ(test::error_of(resample(source, 0, 5)), "resize failed: source and destination must not be empty");
  EXPECT_EQ(test::error_of(resample(source, 5, 5, {.box = SourceBox{-1, 0, 5, 5}})),
            "resize failed: the source box lies outside the image");
  // Starts inside the source, but 6 + 5 = 11 passes its width of 10.
  EXPECT_EQ(test::error_of(resample(source, 5, 5, {.box = SourceBox{6, 0, 5, 5}})),
            "resize failed: the source box lies outside the image");
  // A box without width gets the same text, although its corner is inside.
  EXPECT_EQ(test::error_of(resample(source, 5, 5, {.box = SourceBox{0, 0, 0, 5}})),
            "resize failed: the source box lies outside the image");
}

}  // namespace
}  // namespace velmora::imaging
