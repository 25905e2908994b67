// The composition's pieces that files do not show well: the subject threshold, the kernel's radius
// cap, the shadow's limits and the pipeline entry point's own refusals.
#include "whitebg/compose.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/json.h"
#include "core/json_read.h"
#include "whitebg/shadow.h"

namespace velmora::test {
namespace {

using namespace whitebg;

// Makes an image of one colour, red 200 with green and blue 0, and the same alpha throughout. Red
// 200 lets later checks tell the subject from the white background at 255.
imaging::RgbaImage filled(std::uint32_t w, std::uint32_t h, std::uint8_t alpha) {
  imaging::RgbaImage im;
  im.width = w, im.height = h;
  // Converting the width first makes the whole product use size_t instead of 32-bit arithmetic.
  im.pixels.assign(std::size_t{w} * h * 4, 0);
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) im.pixels[i * 4] = 200, im.pixels[i * 4 + 3] = alpha;
  return im;
}

TEST(WhiteBgCompose, SubjectStartsAtAlphaEleven) {
  auto faint = filled(20, 10, 10);
  auto crop = crop_to_subject(faint);
  ASSERT_FALSE(crop);
  EXPECT_EQ(crop.error(), "No foreground subject detected after cutout");
  // Raises the single pixel at x 7, y 3 to the threshold. The crop then measures 1 by 1, so no
  // border is added around the subject.
  faint.pixels[(3 * 20 + 7) * 4 + 3] = 11;
  crop = crop_to_subject(faint);
  ASSERT_TRUE(crop);
  EXPECT_EQ(std::pair(crop->width, crop->height), std::pair(1u, 1u));
}

TEST(WhiteBgShadow, KernelRadiusIsCappedAndWeightsSumToOne) {
  // A very small sigma gives the single weight 1, which leaves the input as it is.
  EXPECT_EQ(gaussian_kernel(0.29f), std::vector<float>{1.0f});
  // Layer 3 of the softest shadow on a 512 grid: sigma 42.6 would want radius 128.
  const auto k = gaussian_kernel(0.052f * (1.05f + 0.55f) * 512);
  EXPECT_EQ(k.size(), 2u * 96 + 1);
  float sum = 0;
  for (float w : k) sum += w;
  // The cap cuts the kernel at about 2.25 sigma, where roughly 2% of the curve lies outside. The
  // sum must still be 1, or blurring would weaken the shadow.
  EXPECT_NEAR(sum, 1.0f, 1e-5f);
  // Below the cap the radius is three sigma: 3 weights on either side and one in the middle make
  // 7.
  EXPECT_EQ(gaussian_kernel(1.0f).size(), 7u);
}

TEST(WhiteBgShadow, DarkeningStaysWithinTheLayersBound) {
  const auto subject = filled(100, 100, 255);
  const CanvasSize canvas{800, 800};
  const Placement place = place_subject(100, 100, canvas, 0.5f, 0, 0);
  // Intensities up to 0.001 give no shadow at all. The call with 0.0011 further down shows that
  // the cutoff lies just above that.
  for (float intensity : {0.0f, -1.0f, 0.001f}) {
    const auto none = render_flat_lay_shadow(subject, canvas, place, {315, 62, intensity, 0.48f});
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](float v) { return v == 0; })) << intensity;
  }
  const auto faint = render_flat_lay_shadow(subject, canvas, place, {315, 62, 0.0011f, 0.48f});
  EXPECT_GT(*std::max_element(faint.begin(), faint.end()), 0.0f);
  const auto full = render_flat_lay_shadow(subject, canvas, place, {315, 62, 1, 0.48f});
  ASSERT_EQ(full.size(), 800u * 800);
  const float peak = *std::max_element(full.begin(), full.end());
  // The factors are the light that three layers leave at full strength. Their product is about
  // 0.483, so darkening can reach about 0.517, with a little slack for rounding.
  EXPECT_LE(peak, 1 - 0.72f * 0.78f * 0.86f + 1e-4f);
  EXPECT_GT(peak, 0.4f);
  EXPECT_LT(full[5 * 800 + 5], 0.01f);  // far corner
  // Elevations outside 15..85 are held there.
  EXPECT_EQ(render_flat_lay_shadow(subject, canvas, place, {315, 90, 1, 0.48f}),
            render_flat_lay_shadow(subject, canvas, place, {315, 85, 1, 0.48f}));
}

TEST(WhiteBgShadow, AnAzimuthBeyondFloatRangeStillShowsTheSubject) {
  auto source = filled(40, 40, 255);
  // 1e39 fits a double but exceeds the float maximum of about 3.4e38. An infinite angle has no
  // sine or cosine, and the resulting NaN could spread into the pixels, so the test samples both
  // subject and background.
  const auto config = json::read<WhiteBgStepConfig>(
      json::parse(R"({"autoCutout":false,"canvasPreset":"square800","shadowMode":"flatLay","lightAzimuth":1e39})")
          .value());
  ASSERT_TRUE(config) << config.error();
  // The null context is accepted because autoCutout is off, so no model is needed.
  const auto out = process_white_bg_rgba(nullptr, {}, {}, source, false, *config, {});
  ASSERT_TRUE(out) << stop_text(out.error());
  const auto px = [&](std::uint32_t x, std::uint32_t y) { return out->pixels[(std::size_t{y} * 800 + x) * 4]; };
  EXPECT_EQ(px(400, 400), 200);  // the subject
  EXPECT_EQ(px(5, 5), 255);      // the white background, far from the shadow
}

TEST(WhiteBgPipelineStep, RefusalsAndAnOpaqueCanvas) {
  auto source = filled(64, 32, 0);
  // Makes an opaque block of 48 by 16 inside a transparent 64 by 32 image, so the source already
  // has a usable cutout.
  for (std::uint32_t y = 8; y < 24; ++y)
    for (std::uint32_t x = 8; x < 56; ++x) source.pixels[(y * 64 + x) * 4 + 3] = 255;
  // The preset is written as an object with one null member, which is read like the plain name.
  auto config = json::read<WhiteBgStepConfig>(json::parse(R"({"canvasPreset":{"square800":null}})").value());
  ASSERT_TRUE(config) << config.error();
  EXPECT_TRUE(config->auto_cutout);
  // The cutout is on by default and the source is not marked as alpha-ready, so the missing
  // context is an error.
  auto no_context = process_white_bg_rgba(nullptr, std::nullopt, std::nullopt, source, false, *config, {});
  EXPECT_EQ(stop_text(no_context.error()), "AI context unavailable for whiteBg cutout");
  config->auto_cutout = false;
  auto flag = make_cancel_flag();
  // The flag is set before the call, so the run must end as cancelled and not with an ordinary
  // error or a picture.
  flag->store(true);
  const auto stopped = process_white_bg_rgba(nullptr, {}, {}, source, false, *config, flag);
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(was_cancelled(stopped.error()));
  auto out = process_white_bg_rgba(nullptr, {}, {}, source, false, *config, {});
  ASSERT_TRUE(out) << stop_text(out.error());
  EXPECT_EQ(std::pair(out->width, out->height), std::pair(800u, 800u));
  for (std::size_t i = 3; i < out->pixels.size(); i += 4) ASSERT_EQ(out->pixels[i], 255);
  // Subjects pushed past every edge are cut at the border (no write outside the canvas).
  config->shadow_mode = ShadowMode::FlatLay;
  // The two pairs push the subject in opposite directions on both axes, so the clipping at all
  // four borders is exercised.
  for (auto [ox, oy] : {std::pair{0.8f, -0.8f}, {-0.5f, 0.5f}}) {
    config->offset_x = ox, config->offset_y = oy;
    auto moved = process_white_bg_rgba(nullptr, {}, {}, source, false, *config, {});
    ASSERT_TRUE(moved) << stop_text(moved.error());
    EXPECT_EQ(moved->pixels[3], 255);
  }
  // Alpha-ready sources skip the cutout even with autoCutout on.
  config->auto_cutout = true;
  // The context is still null, so success shows that the alpha-ready argument takes precedence
  // over auto_cutout.
  EXPECT_TRUE(process_white_bg_rgba(nullptr, {}, {}, source, true, *config, {}));
}

}  // namespace
}  // namespace velmora::test
