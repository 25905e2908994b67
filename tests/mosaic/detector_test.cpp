/*
 * Feeds one synthetic patch to two forms of the full-range face network and requires nearly equal
 * raw outputs. The reference session is loaded from an exported model file and takes interleaved
 * input, while the embedded session comes from build_detector_sessions and takes planar input.
 * run_raw does the same work for both, preparing the patch in the requested layout, running the
 * session and copying four named outputs. The test then compares the two sets output by output,
 * relative to the largest reference value.
 */
#include "mosaic/detector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "models/ort_env.h"

namespace velmora::mosaic {
namespace {

// A patch with edges, gradients and fine texture in every channel, so that every layer of the
// network sees something other than zeros.
imaging::RgbaImage busy_patch(std::uint32_t w, std::uint32_t h) {
  imaging::RgbaImage img;
  img.width = w, img.height = h;
  img.pixels.resize(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixels.data() + (std::size_t{y} * w + x) * 4;
      // Unsigned arithmetic wraps, so the products are well defined and the blue channel is the
      // same pseudo-random texture on each run.
      const unsigned hash = (x * 73856093u) ^ (y * 19349663u);
      p[0] = static_cast<std::uint8_t>((x * 255) / w);
      p[1] = static_cast<std::uint8_t>(((x / 16 + y / 16) % 2) ? 200 : 40);
      p[2] = static_cast<std::uint8_t>(hash % 256);
      p[3] = 255;
    }
  return img;
}

// The layout must match the one the session's graph expects, since it decides both the order of
// the values and the tensor's shape. The results are copied into vectors because the run's outputs
// are local to this function.
std::array<std::vector<float>, 4> run_raw(models::InferenceSession& session, const imaging::RgbaImage& patch,
                                          InputLayout layout) {
  auto input = detector_input(patch, 256, layout);
  const auto shape = input_shape(256, layout);
  auto tensor = models::float_tensor(input, shape);
  EXPECT_TRUE(tensor.has_value());
  const models::NamedInput inputs[] = {{"input:0", &*tensor}};
  auto outputs = session.run(inputs);
  EXPECT_TRUE(outputs.has_value()) << (outputs ? "" : outputs.error());
  std::array<std::vector<float>, 4> out;
  constexpr std::array<std::string_view, 4> names = {"Identity:0", "Identity_1:0", "Identity_2:0", "Identity_3:0"};
  // A failed run has already been recorded by the EXPECT above; skipping the loop then returns
  // four empty vectors instead of dereferencing an error.
  for (std::size_t k = 0; k < 4 && outputs; ++k) {
    auto values = outputs->floats(*outputs->find(names[k]));
    out[k].assign(values->values.begin(), values->values.end());
  }
  return out;
}

TEST(FaceGraph, TheEmbeddedPlanarGraphAnswersAsTheExportedOne) {
  // The embedded full-range graph is the exported one rewritten for planar input and the CPU's
  // blocked layout; fed the same patch in its own layout, it must give the same scores and boxes.
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  const auto exported = std::filesystem::path(source ? source : ".") / ".deps/face/back256.onnx";
  ASSERT_TRUE(std::filesystem::exists(exported)) << exported;
  Ort::Env* env = *models::shared_ort_environment();
  auto reference = models::InferenceSession::from_file(*env, exported, {});
  ASSERT_TRUE(reference.has_value()) << reference.error();
  auto sessions = build_detector_sessions();
  ASSERT_TRUE(sessions.has_value()) << sessions.error();

  // The second patch is only 97 pixels high, so the two layouts are also compared on input that
  // does not fill the 256 square.
  for (const auto& [w, h] : {std::pair{256u, 256u}, std::pair{256u, 97u}}) {
    const auto patch = busy_patch(w, h);
    const auto want = run_raw(*reference, patch, InputLayout::Interleaved);
    const auto got = run_raw(sessions->full_range, patch, InputLayout::Planar);
    for (std::size_t k = 0; k < 4; ++k) {
      ASSERT_EQ(got[k].size(), want[k].size()) << "output " << k;
      // Two failed runs would both give size zero and pass the size comparison, so emptiness is
      // checked separately.
      ASSERT_FALSE(want[k].empty());
      float worst = 0, largest = 0;
      for (std::size_t i = 0; i < want[k].size(); ++i) {
        worst = std::max(worst, std::fabs(got[k][i] - want[k][i]));
        largest = std::max(largest, std::fabs(want[k][i]));
      }
      EXPECT_GT(largest, 0.1f) << "output " << k << " is all but zero";
      // The tolerance is 0.001 up to a largest value of 1 and grows in proportion beyond it: a
      // largest value of 50 allows a difference of 0.05.
      EXPECT_LT(worst, 1e-3f * std::max(1.0f, largest)) << "output " << k << " of the " << w << "x" << h << " patch";
    }
  }
}

}  // namespace
}  // namespace velmora::mosaic
