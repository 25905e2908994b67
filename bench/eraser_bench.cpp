// The object eraser around the model, on this machine only:
//   eraser_bench apply MODEL [runs]     one erase of a 200 px brush stroke on a 12 MP photo, against
//                                       a minimal ONNX Runtime program that runs the same model on
//                                       the same number of 512 × 512 crops (inputs made once, no
//                                       pre- or post-processing): the difference is our overhead
//   eraser_bench history MODEL          peak and current memory after 30 erases are in the history
//                                       (and one reset), beside the two full images a session holds
// Figures are JSON milliseconds or megabytes. The generated model (tests/fixtures/models) stands in
// for the real one, so the inference itself is cheap and the overhead shows.
#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "eraser/eraser.h"
#include "eraser/plan.h"
#include "eraser/preview.h"
#include "models/session.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWidth = 4000, kHeight = 3000;

double median_ms(int runs, const std::function<void()>& once) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    once();
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// A seeded noise photo opened as a session straight from memory (decoding is not the question).
std::string open_photo(eraser::EraserManager& manager) {
  eraser::EraserImageSession s;
  s.id = manager.sessions().next_id();
  s.width = kWidth, s.height = kHeight;
  s.loaded = imaging::RgbaImage::uninitialised(kWidth, kHeight);
  std::mt19937 rng(11);
  for (std::size_t i = 0; i < s.loaded.pixels.size(); ++i) s.loaded.pixels[i] = i % 4 == 3 ? 255 : rng() & 0xff;
  s.current = s.loaded;
  std::string id = s.id;
  manager.sessions().open(id, std::move(s));
  return id;
}

// A 200 px stroke with a 200 px brush.
eraser::EraserApplyRequest stroke_at(const std::string& id, float x, float y) {
  return {id, {{eraser::StrokeMode::Erase, 100, {{x, y}, {x + 200, y}}}}};
}

std::filesystem::path temp_previews() { return std::filesystem::temp_directory_path() / "velmora-eraser-bench"; }

int apply(const char* model, int runs) {
  eraser::EraserManager manager;
  const auto id = open_photo(manager);
  const auto request = stroke_at(id, 1800, 1400);
  const auto regions =
      eraser::plan_regions(eraser::rasterize_strokes(request.strokes, kWidth, kHeight), kWidth, kHeight).size();
  std::uint64_t last_regions = 0;
  auto once = [&] {
    auto r = eraser::apply_erase(manager, model, temp_previews(), request);
    if (!r) std::fprintf(stderr, "%s\n", r.error().c_str()), std::exit(1);
    last_regions = r->regions_processed;
  };
  once();  // builds the session
  const double ours = median_ms(runs, once);

  // The floor: the same model on the same number of crops, tensors made once.
  Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "bench");
  Ort::SessionOptions options;
  options.SetIntraOpNumThreads(models::intra_op_thread_count());
  options.SetGraphOptimizationLevel(ORT_ENABLE_LAYOUT);
  Ort::Session session(env, model, options);
  std::vector<float> image(3 * eraser::kModelPixels, 0.5f), mask(eraser::kModelPixels, 0.0f);
  std::fill(mask.begin(), mask.begin() + eraser::kModelPixels / 8, 1.0f);
  const std::array<std::int64_t, 4> image_shape = {1, 3, 512, 512}, mask_shape = {1, 1, 512, 512};
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  std::array<Ort::Value, 2> inputs = {
      Ort::Value::CreateTensor<float>(memory, image.data(), image.size(), image_shape.data(), 4),
      Ort::Value::CreateTensor<float>(memory, mask.data(), mask.size(), mask_shape.data(), 4)};
  const char* in_names[] = {"image", "mask"};
  const char* out_names[] = {"output"};
  const double floor = median_ms(runs, [&] {
    for (std::size_t i = 0; i < regions; ++i) session.Run(Ort::RunOptions{}, in_names, inputs.data(), 2, out_names, 1);
  });
  // Of our time, the preview: the whole edited photo written as PNG after every erase.
  const auto current =
      manager.sessions()
          .with(id, "", [](eraser::EraserImageSession& s) -> Result<imaging::RgbaImage> { return s.current; })
          .value();
  const double preview = median_ms(std::max(1, runs / 3), [&] { (void)eraser::encode_preview_png(current); });
  std::printf(
      "{\"regions\": %llu, \"ours\": %.2f, \"previewPng\": %.2f, \"minimal\": %.2f, \"overhead\": %.2f, "
      "\"oursOverMinimal\": %.2f}\n",
      static_cast<unsigned long long>(last_regions), ours, preview, floor, ours - floor, ours / floor);
  std::filesystem::remove_all(temp_previews());
  return 0;
}

double status_mb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(key)) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
  return 0;
}

int history(const char* model) {
  eraser::EraserManager manager;
  const auto id = open_photo(manager);
  const double opened = status_mb("VmRSS");
  for (int i = 0; i < 30; ++i) {
    const float x = 200.0f + float(i % 6) * 600, y = 300.0f + float(i / 6) * 550;
    if (!eraser::apply_erase(manager, model, temp_previews(), stroke_at(id, x, y))) return 1;
  }
  const double erased = status_mb("VmRSS");
  if (!eraser::reset_session(manager, id)) return 1;  // the 31st entry drops the oldest
  std::printf(
      "{\"imagesMb\": %.1f, \"rssOpenedMb\": %.1f, \"rssAfter30Mb\": %.1f, \"rssAfterResetMb\": %.1f, \"peakMb\": "
      "%.1f}\n",
      2.0 * kWidth * kHeight * 4 / (1024.0 * 1024.0), opened, erased, status_mb("VmRSS"), status_mb("VmHWM"));
  manager.close_session(std::nullopt);
  std::filesystem::remove_all(temp_previews());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "apply" && argc >= 3) return apply(argv[2], argc > 3 ? std::atoi(argv[3]) : 9);
  if (mode == "history" && argc >= 3) return history(argv[2]);
  std::fprintf(stderr, "usage: eraser_bench apply MODEL [runs] | history MODEL\n");
  return 2;
}
