// The tile engine on a real network: the x4 RDN converted from its TF.js graph
// (tests/fixtures/models/convert_rdn.py). It gives the package's own 4× result of its photo; its
// reach is under the tile overlap, so the tiled result matches one untiled run; and a photo
// brought down and back up stays near bicubic. That last bound is a sanity check: a wrongly
// converted network (channels or kernels swapped, the value range off) loses many decibels,
// while this one, trained for texture rather than fidelity, measures about 1 dB under bicubic on
// the package's 128-pixel photo (22.7 against 23.8 dB).
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/model_source.h"
#include "imaging/resample.h"
#include "models/ort_env.h"
#include "support/fixture_models.h"
#include "upscale/upscale.h"

namespace velmora::test {
namespace {

imaging::RgbaImage photo(const char* name = "rdn-photo.png") {
  auto source = imaging::read_model_source(resolve_path(fixture_model(name).string()));
  EXPECT_TRUE(source) << source.error();
  return source ? std::move(source->decoded.rgba) : imaging::RgbaImage{};
}

imaging::RgbaImage resized(const imaging::RgbaImage& im, std::uint32_t w, std::uint32_t h,
                           imaging::ResampleKernel kernel = imaging::ResampleKernel::Lanczos3) {
  auto out = imaging::resample(im, w, h, {.kernel = kernel});
  EXPECT_TRUE(out) << out.error();
  return out ? std::move(*out) : imaging::RgbaImage{};
}

double psnr(const imaging::RgbaImage& a, const imaging::RgbaImage& b) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = double(a.pixels[i]) - b.pixels[i];
    sum += d * d, ++n;
  }
  return 10 * std::log10(255.0 * 255.0 / (sum / n));
}

TEST(UpscaleRdn, ConvertedNetworkGivesThePackagesOwnResult) {
  const auto src = photo();
  const auto expected = photo("rdn-photo-4x.png");
  upscale::UpscaleManager manager;
  auto out = upscale::upscale_rgba(manager, fixture_model("rdn-x4.onnx"), std::nullopt, src, upscale::UpscaleScale::X4,
                                   {}, {});
  ASSERT_TRUE(out) << stop_text(out.error());
  ASSERT_EQ(out->image.width, expected.width);
  ASSERT_EQ(out->image.height, expected.height);
  int worst = 0;
  for (std::size_t i = 0; i < expected.pixels.size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(int(out->image.pixels[i]) - expected.pixels[i]));
  EXPECT_LE(worst, 1);
}

TEST(UpscaleRdn, TiledEqualsUntiledWithinOneLevel) {
  const auto src = resized(photo(), 300, 290);  // 2 × 2 tiles
  ASSERT_EQ(src.width, 300u);
  const auto model = fixture_model("rdn-x4.onnx");
  upscale::UpscaleManager manager;
  auto tiled = upscale::upscale_rgba(manager, model, std::nullopt, src, upscale::UpscaleScale::X4, {}, {});
  ASSERT_TRUE(tiled) << stop_text(tiled.error());

  auto env = models::shared_ort_environment();
  ASSERT_TRUE(env) << env.error();
  auto session = models::InferenceSession::from_file(**env, model, {});
  ASSERT_TRUE(session) << session.error();
  const auto rgb = upscale::extract_rgb(src, false);
  auto whole = upscale::infer_tile_rgb(*session, rgb, src.width, 0, 0, src.width, src.height);
  ASSERT_TRUE(whole) << whole.error();
  int worst = 0;
  for (std::size_t k = 0; k < whole->size(); ++k)
    worst = std::max(worst, std::abs(int(tiled->image.pixels[k / 3 * 4 + k % 3]) - (*whole)[k]));
  EXPECT_LE(worst, 1);
}

TEST(UpscaleRdn, RestoresADownscaledPhotoAboutAsWellAsBicubic) {
  const auto original = photo();
  ASSERT_EQ(original.width % 4, 0u);
  const auto small = resized(original, original.width / 4, original.height / 4);
  upscale::UpscaleManager manager;
  auto restored = upscale::upscale_rgba(manager, fixture_model("rdn-x4.onnx"), std::nullopt, small,
                                        upscale::UpscaleScale::X4, {}, {});
  ASSERT_TRUE(restored) << stop_text(restored.error());
  const auto bicubic = resized(small, original.width, original.height, imaging::ResampleKernel::CatmullRom);
  const double network = psnr(restored->image, original), plain = psnr(bicubic, original);
  EXPECT_GE(network, plain - 1.5) << "network " << network << " dB, bicubic " << plain << " dB";
}

}  // namespace
}  // namespace velmora::test
