// Area averaging: each output pixel is the mean of the source area it covers, fractions of
// pixels included, colour weighted by alpha.

#include <gtest/gtest.h>

#include "imaging/area_reduce.h"

namespace velmora::imaging {
namespace {

TEST(AreaReduce, EachPixelIsTheMeanOfTheAreaItCovers) {
  struct Case {
    const char* what;
    RgbaImage source;
    std::uint32_t w, h;
    bool premultiplied;
    std::vector<std::uint8_t> want;
  };
  auto grey = [](std::initializer_list<std::uint8_t> values, bool vertical) {
    RgbaImage image = RgbaImage::uninitialised(vertical ? 1 : values.size(), vertical ? values.size() : 1);
    std::size_t i = 0;
    for (auto v : values) image.pixels[i++] = v, image.pixels[i++] = v, image.pixels[i++] = v, image.pixels[i++] = 255;
    return image;
  };
  auto rgba = [](std::initializer_list<std::uint8_t> bytes) {
    return RgbaImage{static_cast<std::uint32_t>(bytes.size() / 4), 1, PixelBytes(bytes)};
  };
  const Case cases[] = {
      {"halves", grey({0, 100, 200, 40}, false), 2, 1, false, {50, 50, 50, 255, 120, 120, 120, 255}},
      // Three pixels into two: the middle one is split between them.
      {"thirds across", grey({0, 90, 180}, false), 2, 1, false, {30, 30, 30, 255, 150, 150, 150, 255}},
      {"thirds down", grey({0, 90, 180}, true), 1, 2, false, {30, 30, 30, 255, 150, 150, 150, 255}},
      {"same size", grey({7, 9}, false), 2, 1, false, {7, 7, 7, 255, 9, 9, 9, 255}},
      // A transparent pixel's colour does not bleed into its opaque neighbour.
      {"straight alpha", rgba({255, 0, 0, 0, 0, 0, 255, 255}), 1, 1, false, {0, 0, 255, 128}},
      {"premultiplied", rgba({0, 0, 128, 128, 0, 0, 0, 0}), 1, 1, true, {0, 0, 255, 64}},
      {"all transparent", rgba({90, 80, 70, 0, 60, 50, 40, 0}), 1, 1, false, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const RgbaImage out = area_reduce(c.source, c.w, c.h, c.premultiplied);
    ASSERT_EQ(out.width, c.w) << c.what;
    ASSERT_EQ(out.height, c.h) << c.what;
    EXPECT_EQ(std::vector<std::uint8_t>(out.pixels.begin(), out.pixels.end()), c.want) << c.what;
  }
}

}  // namespace
}  // namespace velmora::imaging
