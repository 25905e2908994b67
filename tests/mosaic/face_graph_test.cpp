/*
 * Checks that the embedded full-range face graph can be rewritten for another input side and still
 * work. Graph bytes go through resize_full_range_graph, session_of turns them into a session, and
 * answers runs that session on a fixed pattern so that two graphs can be compared. Further tests
 * cover the error texts for models and sides that are refused, and a full detection on a tile with
 * a portrait pasted into its last quadrant.
 */
#include "mosaic/face_graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "embedded/face_full256.h"
#include "embedded/face_short128.h"
#include "imaging/decode.h"
#include "imaging/resample.h"
#include "models/ort_env.h"
#include "mosaic/detect.h"
#include "mosaic/detector.h"

namespace velmora::mosaic {
namespace {

// The span only views the characters, so the model's storage must outlive its use.
std::span<const std::byte> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

models::InferenceSession session_of(std::string_view model) {
  models::SessionOptions options;
  // With one thread the floating-point work is not split between threads, which keeps the bitwise
  // comparison of two sessions meaningful.
  options.intra_op_threads = 1;
  auto session = models::InferenceSession::from_bytes(**models::shared_ort_environment(), bytes_of(model), options);
  EXPECT_TRUE(session) << session.error();
  return std::move(*session);
}

std::vector<std::vector<float>> answers(models::InferenceSession& session, std::uint32_t side) {
  std::vector<float> input(std::size_t{side} * side * 3);
  // Maps the index to a repeatable value from -1 to about 0.992. For i = 1 the product shifted by
  // 8 is 10368889, its remainder by 255 is 79, and the input is 79 / 127.5 - 1, about -0.38.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = float((i * 2654435761u >> 8) % 255) / 127.5f - 1;
  const std::int64_t shape[] = {1, side, side, 3};
  auto tensor = models::float_tensor(input, shape);
  const models::NamedInput inputs[] = {{"input:0", &*tensor}};
  auto outputs = session.run(inputs);
  EXPECT_TRUE(outputs) << outputs.error();
  std::vector<std::vector<float>> out;
  for (std::size_t k = 0; k < outputs->size(); ++k) {
    const auto values = outputs->floats(k)->values;
    out.emplace_back(values.begin(), values.end());
  }
  return out;
}

TEST(FaceGraph, TheSameSideAnswersBitForBitAndALargerOneGrowsTheAnchors) {
  const auto model = embedded::face_full256();
  const auto same = resize_full_range_graph(model, 256, 256);
  ASSERT_TRUE(same) << same.error();
  auto original = session_of(model), rewritten = session_of(*same);
  const auto a = answers(original, 256), b = answers(rewritten, 256);
  ASSERT_EQ(a.size(), 4u);
  for (std::size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(a[k].size(), b[k].size());
    // memcmp is stricter than comparing floats: it tells 0 from -0 and accepts a NaN only with the
    // same bits.
    EXPECT_EQ(std::memcmp(a[k].data(), b[k].data(), a[k].size() * sizeof(float)), 0) << "output " << k;
  }
  const auto larger = resize_full_range_graph(model, 256, 512);
  ASSERT_TRUE(larger) << larger.error();
  auto tiles = session_of(*larger);
  const auto c = answers(tiles, 512);
  ASSERT_EQ(c.size(), 4u);
  // The 512 side divided by 16 and by 32 gives grids of 32 and 16, with 2 and 6 anchors per cell:
  // 2048 + 1536 = 3584. Adding the two outputs makes the check independent of which one holds
  // which grid.
  EXPECT_EQ(c[0].size() + c[1].size(), 32u * 32 * 2 + 16 * 16 * 6);
  EXPECT_EQ(c[2].size() + c[3].size(), (32u * 32 * 2 + 16 * 16 * 6) * 16);
}

TEST(FaceGraph, RefusesWhatItCannotResize) {
  // The cases fail at different checks: 500 leaves 20 over when divided by 32; 512 divides evenly,
  // but the short-range model has another input shape; the last model announces 5 bytes and has
  // only one left.
  const struct {
    std::string_view model;
    std::uint32_t side;
    const char* error;
  } cases[] = {
      {embedded::face_full256(), 500, "cannot resize the face model to 500 x 500: not a multiple of 32"},
      {embedded::face_short128(), 512, "cannot resize the face model to 512 x 512: its input is not [1, 256, 256, 3]"},
      {"\x3a\x05\x0a", 512, "cannot resize the face model to 512 x 512: truncated length-delimited field"},
  };
  for (const auto& c : cases) {
    const auto r = resize_full_range_graph(c.model, 256, c.side);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
  }
}

// The tile's anchors and its graph agree: a face in the tile's far corner, where no 256 input
// reaches, comes back at its place.
TEST(FaceGraph, ATileFindsAFaceInItsFarCorner) {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  auto portrait = imaging::decode_image_path_reduced(
      std::string(source ? source : ".") + "/tests/fixtures/faces/generated/astronaut.png", 512);
  ASSERT_TRUE(portrait) << portrait.error();
  auto half = imaging::resample(portrait->rgba, 256, 256);
  ASSERT_TRUE(half) << half.error();
  // The fill value 128 goes into all four channels, alpha included.
  imaging::RgbaImage tile{kTileSide, kTileSide, imaging::PixelBytes(std::size_t{kTileSide} * kTileSide * 4, 128)};
  // Copies row by row because the tile's rows are longer than the portrait's. The destination
  // starts 256 rows down and 256 pixels in, so the tile must be at least 512 on a side.
  for (std::uint32_t y = 0; y < 256; ++y)
    std::memcpy(tile.pixels.data() + (std::size_t{y} + 256) * tile.stride() + 256 * 4,
                half->pixels.data() + std::size_t{y} * half->stride(), 256 * 4);
  auto sessions = build_detector_sessions();
  ASSERT_TRUE(sessions) << sessions.error();
  const auto found = detect_in_patch(*sessions, FaceModel::FullTile, tile, {});
  ASSERT_TRUE(found) << found.error();
  RawCandidate truth;  // the portrait's face (179, 82, 94.5 square) at half size, moved by 256
  // This gives x = 345.6, y = 297 and a side of 47.25, in tile pixels.
  truth.x = 256 + 179.2 / 2, truth.y = 256 + 82.0 / 2, truth.width = truth.height = 94.5 / 2;
  // One candidate that both overlaps well and scores high is enough; other candidates do not fail
  // the test.
  EXPECT_TRUE(std::any_of(found->begin(), found->end(),
                          [&](const RawCandidate& c) { return overlap(c, truth) > 0.5 && c.score > 0.8; }))
      << found->size() << " candidates";
}

}  // namespace
}  // namespace velmora::mosaic
