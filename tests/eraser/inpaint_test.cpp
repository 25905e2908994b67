// Inpainting one crop with the generated models, which fill the masked pixels with grey (0.5, or
// 127.5 in the 0..255 variant) and keep the rest: the fill lands where it was asked, the pixels
// the feathered paste cannot reach and every alpha stay byte for byte, and the refused answers
// (non-finite, wrong shape) leave the working copy untouched.
#include "eraser/inpaint.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "models/ort_env.h"
#include "support/fixture_models.h"

namespace velmora::eraser {
namespace {

models::InferenceSession open_model(const std::string& name) {
  Ort::Env* env = models::shared_ort_environment().value();
  auto session = models::InferenceSession::from_file(*env, test::fixture_model(name), {});
  // Thrown, so a missing fixture fails the test by name instead of crashing the run.
  if (!session) throw std::runtime_error(name + ": " + session.error());
  return std::move(*session);
}

imaging::RgbaImage pattern(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
  auto im = imaging::RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    im.pixels[i * 4] = std::uint8_t(i * 7), im.pixels[i * 4 + 1] = std::uint8_t(i * 13);
    im.pixels[i * 4 + 2] = std::uint8_t(i / 3), im.pixels[i * 4 + 3] = alpha;
  }
  return im;
}

std::vector<std::uint8_t> square_mask(std::uint32_t w, std::uint32_t h, std::uint32_t x0, std::uint32_t y0,
                                      std::uint32_t side) {
  std::vector<std::uint8_t> m(std::size_t{w} * h, 0);
  for (std::uint32_t y = y0; y < y0 + side; ++y)
    for (std::uint32_t x = x0; x < x0 + side; ++x) m[std::size_t{y} * w + x] = 255;
  return m;
}

Status inpaint_with(const std::string& model, imaging::RgbaImage& im, const std::vector<std::uint8_t>& mask,
                    const Rect& crop) {
  auto session = open_model(model);
  const InferenceStep step = [&](auto picture, auto fill) { return run_lama(session, picture, fill); };
  return inpaint_region(im, mask, {{0, 0, 1, 1}, crop}, step);
}

TEST(InpaintRegion, FillsTheMarkAndLeavesEverythingBeyondTheFeatherAlone) {
  // 512 × 512 (no resampling), 300 × 200 (mirrored to a square, resampled), and a translucent image.
  struct Case {
    std::string model;
    std::uint32_t w, h;
    std::uint8_t alpha;
    std::uint8_t fill;
  };
  for (const Case& c :
       {Case{"lama-fp16w.onnx", 512, 512, 255, 128}, Case{"lama-output-x255.onnx", 512, 512, 255, 128},
        Case{"lama-fp16w.onnx", 300, 200, 255, 128}, Case{"lama-inputs-named.onnx", 300, 200, 255, 128},
        Case{"lama-inputs-positional.onnx", 512, 512, 255, 128}, Case{"lama-fp16w.onnx", 300, 200, 100, 128}}) {
    SCOPED_TRACE(c.model + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    auto im = pattern(c.w, c.h, c.alpha);
    const auto source = im;
    const auto mask = square_mask(c.w, c.h, 100, 80, 20);
    ASSERT_TRUE(inpaint_with(c.model, im, mask, {0, 0, c.w, c.h}));
    const auto at = [&](const imaging::RgbaImage& i, std::uint32_t x, std::uint32_t y, int ch) {
      return i.pixels[(std::size_t{y} * c.w + x) * 4 + ch];
    };
    EXPECT_NEAR(at(im, 110, 90, 0), c.fill, 1);
    EXPECT_NEAR(at(im, 110, 90, 2), c.fill, 1);
    // Grow radius 3 and feather 3 (crop side under 384): the paste ends 9 pixels out.
    for (std::uint32_t y = 0; y < c.h; ++y)
      for (std::uint32_t x = 0; x < c.w; ++x) {
        const bool near = x + 10 >= 100 && x < 130 && y + 10 >= 80 && y < 110;
        for (int ch = 0; ch < 4; ++ch)
          if (!near || ch == 3) ASSERT_EQ(at(im, x, y, ch), at(source, x, y, ch)) << x << "," << y << " ch " << ch;
      }
  }
}

TEST(InpaintRegion, RefusedAnswersLeaveTheWorkingCopyUntouched) {
  for (const auto& [model, text] :
       {std::pair{"lama-output-nan.onnx", "LaMa output contains non-finite values"},
        std::pair{"lama-output-256.onnx", "unexpected LaMa output shape: [1, 3, 256, 256]"}}) {
    auto im = pattern(64, 64);
    const auto source = im;
    const auto status = inpaint_with(model, im, square_mask(64, 64, 10, 10, 5), {0, 0, 64, 64});
    ASSERT_FALSE(status) << model;
    EXPECT_EQ(status.error(), text);
    EXPECT_EQ(im.pixels, source.pixels);
  }
}

TEST(InpaintHelpers, DilateAndBlurAreRunningWindows) {
  std::vector<std::uint8_t> dot(7 * 5, 0);
  dot[2 * 7 + 3] = 1;
  const auto grown = dilate_mask(dot, 7, 5, 1);
  EXPECT_EQ(std::count(grown.begin(), grown.end(), 255), 9);
  EXPECT_EQ(grown[1 * 7 + 2], 255);
  EXPECT_EQ(grown[0 * 7 + 3], 0);
  std::vector<float> plane(5 * 1, 0.0f);
  plane[0] = 3.0f;
  const auto blurred = box_blur(plane, 5, 1, 1);  // clamped edges: the first sample counts twice there
  EXPECT_FLOAT_EQ(blurred[0], 2.0f);
  EXPECT_FLOAT_EQ(blurred[1], 1.0f);
  EXPECT_FLOAT_EQ(blurred[2], 0.0f);
}

}  // namespace
}  // namespace velmora::eraser
