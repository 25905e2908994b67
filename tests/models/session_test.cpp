// Inference sessions on generated fixture models that have the real models' inputs and outputs
// (tests/fixtures/models/generate.py): each tool's session options, binding by name and by
// position, 64-bit integer and empty tensors, outputs with their shapes, models from bytes.
#include <gtest/gtest.h>

// Session options name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <numeric>

#include "model_test_app.h"
#include "models/installed.h"
#include "models/ort_env.h"
#include "models/session.h"
#include "support/fixture_models.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using models::SessionOptions;

// Throws instead of asserting, because gtest's ASSERT macros need a function that returns void;
// gtest reports the exception as a failure of the running test. The reference is used after e is
// gone, so the environment has to be owned elsewhere.
Ort::Env& env() {
  auto e = models::shared_ort_environment();
  if (!e) throw std::runtime_error(e.error());
  return **e;
}

// For tests in which loading is only a step on the way: a load error ends the test by exception.
// Tests that examine loading call from_file themselves.
models::InferenceSession load(const std::string& name, const SessionOptions& options = {}) {
  auto session = models::InferenceSession::from_file(env(), fixture_model(name), options);
  if (!session) throw std::runtime_error(session.error());
  return std::move(*session);
}

TEST(Session, IntraOpThreadsFollowTheProcessorCount) {
  // The expected count is one less than the processors, held between 2 and 8: 1 gives 2, 8 gives 7
  // and 64 gives 8. Zero, which the standard library reports when it cannot tell, gives 4.
  const std::pair<unsigned, int> cases[] = {{0, 4}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 7}, {9, 8}, {64, 8}};
  for (auto [processors, threads] : cases) EXPECT_EQ(models::intra_op_thread_count(processors), threads) << processors;
  const int here = models::intra_op_thread_count();
  EXPECT_TRUE(here >= 2 && here <= 8) << here;
}

// Each tool's recipe on its model, and the interface the tool relies on.
struct Recipe {
  const char* file;
  SessionOptions options;
  // Names in the order the session reports them. The comparison is order-sensitive, which matters
  // to callers that bind inputs by position or read outputs by index.
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

TEST(Session, EveryModelLoadsWithItsToolsOptions) {
  const Recipe recipes[] = {
      // background removal: CPU provider without its arena, memory pattern off
      {"birefnet-lite-fp16-opset19.onnx", {.memory_pattern = false, .cpu_provider_arena = false},
       {"input_image"}, {"output_image"}},
      // cutout: CPU-preferring policy, CPU provider with its arena
      {"sam2.1-hiera-small-encoder-fp16.onnx", {.cpu_provider_arena = true, .prefer_cpu_policy = true},
       {"pixel_values"}, {"image_embeddings.0", "image_embeddings.1", "image_embeddings.2"}},
      {"sam2.1-hiera-small-decoder.onnx", {.cpu_provider_arena = true, .prefer_cpu_policy = true},
       {"input_points", "input_labels", "input_boxes", "image_embeddings.0", "image_embeddings.1", "image_embeddings.2"},
       {"iou_scores", "pred_masks", "object_score_logits"}},
      {"vitmatte-small-distinctions-646-fp16.onnx", {.cpu_provider_arena = true, .prefer_cpu_policy = true},
       {"pixel_values"}, {"alphas"}},
      // eraser on the CPU: the same as the cutout
      {"lama-fp16w.onnx", {.cpu_provider_arena = true, .prefer_cpu_policy = true}, {"image", "mask"}, {"output"}},
      // upscale: only the level and the threads
      {"4x-nomoswebphoto-realplksr-fp16.onnx", {}, {"input"}, {"output"}},
  };
  for (const auto& r : recipes) {
    SCOPED_TRACE(r.file);
    auto session = models::InferenceSession::from_file(env(), fixture_model(r.file), r.options);
    ASSERT_TRUE(session) << session.error();
    EXPECT_EQ(session->input_names(), r.inputs);
    EXPECT_EQ(session->output_names(), r.outputs);
    EXPECT_EQ(session->provider(), "CPU");
  }
}

TEST(Session, AnInstalledModelRunsWithItsInputBoundByPosition) {
  // Resolved like a tool does: the fixture installed under the catalog's name.
  ModelTestApp t;
  install_fixture_model(t, "birefnet-lite-fp16-opset19.onnx");
  auto path = models::resolve_installed_model_path(t.app().dirs(), "remove-bg-birefnet-lite-fp16");
  ASSERT_TRUE(path) << path.error();
  auto session = models::InferenceSession::from_file(env(), *path, {.memory_pattern = false, .cpu_provider_arena = false});
  ASSERT_TRUE(session) << session.error();

  const std::int64_t plane = 1024 * 1024;
  // Planar layout: the value of channel c at pixel i sits at c × plane + i, with 1,048,576 values
  // in a plane.
  std::vector<float> pixels(3 * plane);
  for (std::int64_t i = 0; i < plane; ++i) {
    pixels[i] = 0.3f;                      // red
    pixels[plane + i] = 0.6f;              // green
    // Blue alternates between pixels, so neighbouring means differ and the two checks at the end
    // can tell whether pixels keep their places.
    pixels[2 * plane + i] = i % 2 ? 0.9f : 0.0f;  // blue
  }
  const std::int64_t shape[] = {1, 3, 1024, 1024};
  auto input = models::float_tensor(pixels, shape);
  ASSERT_TRUE(input) << input.error();
  // Only a pointer is handed over, so input must stay alive until the run returns. No name is
  // given: the first value goes to the model's first input.
  const Ort::Value* inputs[] = {&*input};
  auto outputs = session->run_positional(inputs);
  ASSERT_TRUE(outputs) << outputs.error();
  auto mask = outputs->floats(0);
  ASSERT_TRUE(mask) << mask.error();
  EXPECT_EQ(models::format_shape(mask->shape), "[1, 1, 1024, 1024]");
  ASSERT_EQ(mask->values.size(), static_cast<std::size_t>(plane));
  EXPECT_NEAR(mask->values[0], 0.3f, 1e-6);  // (0.3 + 0.6 + 0) / 3
  EXPECT_NEAR(mask->values[1], 0.6f, 1e-6);  // (0.3 + 0.6 + 0.9) / 3
}

TEST(Session, PromptInputsBoundByNameWithIntegerAndEmptyTensors) {
  auto decoder = load("sam2.1-hiera-small-decoder.onnx", {.cpu_provider_arena = true, .prefer_cpu_policy = true});
  const std::vector<float> points = {10.0f, 20.0f, 30.5f, 40.0f};  // two points
  const std::vector<std::int64_t> labels = {1, 0};
  // The zero dimension makes the element count 1 × 0 × 4 = 0, which agrees with the empty vector.
  const std::vector<float> boxes;  // no box: a [1, 0, 4] tensor
  // Embedding 0 is filled with 0.5 and the others with 1.0, so the 0.5 in the expected results
  // shows that the right one was averaged.
  std::vector<float> e0(32 * 256 * 256, 0.5f), e1(64 * 128 * 128, 1.0f), e2(256 * 64 * 64, 1.0f);
  const std::int64_t points_shape[] = {1, 1, 2, 2}, labels_shape[] = {1, 1, 2}, boxes_shape[] = {1, 0, 4};
  const std::int64_t e0_shape[] = {1, 32, 256, 256}, e1_shape[] = {1, 64, 128, 128}, e2_shape[] = {1, 256, 64, 64};
  auto p = models::float_tensor(points, points_shape);
  auto l = models::int64_tensor(labels, labels_shape);
  auto b = models::float_tensor(boxes, boxes_shape);
  auto t0 = models::float_tensor(e0, e0_shape);
  auto t1 = models::float_tensor(e1, e1_shape);
  auto t2 = models::float_tensor(e2, e2_shape);
  ASSERT_TRUE(p && l && b && t0 && t1 && t2);
  // Given in another order than the model declares them: names decide.
  const models::NamedInput inputs[] = {{"image_embeddings.2", &*t2}, {"input_labels", &*l}, {"image_embeddings.0", &*t0},
                                       {"input_boxes", &*b},        {"input_points", &*p}, {"image_embeddings.1", &*t1}};
  auto outputs = decoder.run(inputs);
  ASSERT_TRUE(outputs) << outputs.error();
  ASSERT_EQ(outputs->size(), 3u);
  auto scores = outputs->floats(0);
  auto masks = outputs->floats(1);
  ASSERT_TRUE(scores && masks);
  EXPECT_EQ(models::format_shape(scores->shape), "[1, 1, 3]");
  EXPECT_EQ(models::format_shape(masks->shape), "[1, 1, 3, 256, 256]");
  // candidate k = mean of embedding 0 + (k + 1) × (sum of points + sum of labels + sum of boxes)
  const float prompt = 10 + 20 + 30.5f + 40 + 1;
  // The prompt sums to 101.5, so candidates 0, 1 and 2 give 102, 203.5 and 305. A mask has 256 ×
  // 256 = 65,536 values, so k * 65536 is the first pixel of mask k.
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(masks->values[k * 65536], 0.5f + (k + 1) * prompt) << k;
    EXPECT_FLOAT_EQ(scores->values[k], 0.5f + (k + 1) * prompt) << k;
  }
  // The lookup gives the same index that floats() takes, and no value for a name the model lacks.
  EXPECT_EQ(outputs->find("pred_masks"), 1u);
  EXPECT_EQ(outputs->find("low_res_masks"), std::nullopt);
  // Index 3 is one past the last of three outputs and must give an error, not a read out of
  // bounds.
  EXPECT_FALSE(outputs->floats(3));
}

TEST(Session, ModelsFromBytesInMemory) {
  const std::string bytes = read_file(fixture_model("lama-fp16w.onnx"));
  // The session is given a view of the bytes, which stay alive here until the test ends.
  auto session = models::InferenceSession::from_bytes(
      env(), std::as_bytes(std::span(bytes.data(), bytes.size())), {.cpu_provider_arena = false});
  ASSERT_TRUE(session) << session.error();
  std::vector<float> image(3 * 512 * 512, 0.8f), mask(512 * 512, 0.0f);
  // One pixel is masked and its neighbour is not, so a single run shows both behaviours: the hole
  // gets 0.5, and the image's 0.8 passes through beside it.
  mask[0] = 1.0f;
  const std::int64_t image_shape[] = {1, 3, 512, 512}, mask_shape[] = {1, 1, 512, 512};
  auto i = models::float_tensor(image, image_shape);
  auto m = models::float_tensor(mask, mask_shape);
  const models::NamedInput inputs[] = {{"image", &*i}, {"mask", &*m}};
  auto outputs = session->run(inputs);
  ASSERT_TRUE(outputs) << outputs.error();
  auto out = outputs->floats(0);
  ASSERT_TRUE(out);
  EXPECT_FLOAT_EQ(out->values[0], 0.5f) << "masked";
  EXPECT_FLOAT_EQ(out->values[1], 0.8f) << "kept";
}

TEST(Session, FailuresCarryTheLibrarysMessage) {
  auto missing = models::InferenceSession::from_file(env(), "/no/such/model.onnx", {});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("cannot load AI model /no/such/model.onnx: ")) << missing.error();
  // The prefix alone is not enough: a reason must follow it.
  EXPECT_GT(missing.error().size(), std::string("cannot load AI model /no/such/model.onnx: ").size());

  TempDir dir;
  // This file exists and can be read, so the failure comes from its contents, unlike the missing
  // path above.
  write_file(dir.path() / "junk.onnx", "not a model");
  EXPECT_TRUE(models::InferenceSession::from_file(env(), dir.path() / "junk.onnx", {}).error().starts_with(
      "cannot load AI model "));
  EXPECT_FALSE(models::InferenceSession::from_bytes(env(), std::as_bytes(std::span("junk", 4)), {}));

  // A shape that does not fit the values, and a run with the wrong tensor.
  const std::vector<float> values(10);
  // The shape asks for 1 × 3 × 4 × 4 = 48 values where there are 10.
  const std::int64_t wrong[] = {1, 3, 4, 4};
  EXPECT_FALSE(models::float_tensor(values, wrong));
  auto upscale = load("4x-nomoswebphoto-realplksr-fp16.onnx");
  // Ten values do fit the shape [10], so the tensor is valid and the error has to come from the
  // run, whose model takes a four-dimensional image.
  const std::int64_t flat[] = {10};
  auto t = models::float_tensor(values, flat);
  const Ort::Value* inputs[] = {&*t};
  auto run = upscale.run_positional(inputs);
  ASSERT_FALSE(run);
  EXPECT_FALSE(run.error().empty());
}

TEST(Session, UpscaleOutputsFourTimesTheTile) {
  auto session = load("4x-nomoswebphoto-realplksr-fp16.onnx");
  // Height and width differ, so swapped axes would show: 20 × 30 must become 80 × 120, with batch
  // and channels unchanged.
  std::vector<float> tile(3 * 20 * 30);
  std::iota(tile.begin(), tile.end(), 0.0f);
  const std::int64_t shape[] = {1, 3, 20, 30};
  auto input = models::float_tensor(tile, shape);
  const Ort::Value* inputs[] = {&*input};
  auto outputs = session.run_positional(inputs);
  ASSERT_TRUE(outputs) << outputs.error();
  EXPECT_EQ(models::format_shape(outputs->floats(0)->shape), "[1, 3, 80, 120]");
}

}  // namespace
}  // namespace velmora::test
