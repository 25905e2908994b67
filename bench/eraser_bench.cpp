// The object eraser around the model, on this machine only:
//   eraser_bench apply MODEL [runs [PHOTO]]
//                                       one erase of a 200 px brush stroke in the middle of a 12 MP
//                                       photo (seeded noise, or the PHOTO file), against a minimal
//                                       ONNX Runtime program that runs the same model on the same
//                                       number of 512 × 512 crops (inputs made once, no pre- or
//                                       post-processing): the difference is our overhead. Beside it
//                                       one undo or redo, which writes a preview and runs no model,
//                                       and the preview's PNG against the exported file's PNG of
//                                       the same image.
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
#include "imaging/encode.h"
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

// A seeded noise photo opened as a session straight from memory (decoding is not the question),
// or the session of a photo file.
std::string open_photo(eraser::EraserManager& manager, const char* photo = nullptr) {
  if (photo) {
    auto loaded = eraser::load_image_session(manager, photo);
    if (!loaded) std::fprintf(stderr, "%s\n", loaded.error().c_str()), std::exit(1);
    return loaded->session_id;
  }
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

imaging::RgbaImage current_image(eraser::EraserManager& manager, const std::string& id) {
  return manager.sessions()
      .with(id, "", [](eraser::EraserImageSession& s) -> Result<imaging::RgbaImage> { return s.current; })
      .value();
}

int apply(const char* model, int runs, const char* photo) {
  eraser::EraserManager manager;
  const auto id = open_photo(manager, photo);
  const auto [width, height] = [&] {
    const auto image = current_image(manager, id);
    return std::pair{image.width, image.height};
  }();
  const auto request = stroke_at(id, float(width) / 2 - 100, float(height) / 2);
  const auto regions =
      eraser::plan_regions(eraser::rasterize_strokes(request.strokes, width, height), width, height).size();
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
  // An undo and a redo each write the preview of the image they reach; the history holds the runs' erases.
  bool back = true;
  const double step = median_ms(runs, [&] {
    auto r = back ? eraser::undo_step(manager, temp_previews(), id) : eraser::redo_step(manager, temp_previews(), id);
    if (!r) std::fprintf(stderr, "%s\n", r.error().c_str()), std::exit(1);
    back = !back;
  });
  // Of our time, the preview: the whole edited photo written as PNG after every erase; beside it
  // the exported file's PNG of the same image, and the two sizes.
  const auto current = current_image(manager, id);
  std::size_t preview_bytes = 0, export_bytes = 0;
  const double preview =
      median_ms(std::max(1, runs / 3), [&] { preview_bytes = eraser::encode_preview_png(current)->size(); });
  const double exported =
      median_ms(std::max(1, runs / 3), [&] { export_bytes = imaging::encode_png_bytes(current)->size(); });
  std::printf(
      "{\"width\": %u, \"height\": %u, \"regions\": %llu, \"ours\": %.2f, \"undoOrRedo\": %.2f, \"minimal\": %.2f, "
      "\"overhead\": %.2f, \"oursOverMinimal\": %.2f, \"undoOrRedoOverMinimal\": %.2f, \"previewPng\": %.2f, "
      "\"previewMb\": %.1f, \"exportPng\": %.2f, \"exportMb\": %.1f}\n",
      width, height, static_cast<unsigned long long>(last_regions), ours, step, floor, ours - floor, ours / floor,
      step / floor, preview, double(preview_bytes) / 1e6, exported, double(export_bytes) / 1e6);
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
  if (mode == "apply" && argc >= 3)
    return apply(argv[2], argc > 3 ? std::atoi(argv[3]) : 9, argc > 4 ? argv[4] : nullptr);
  if (mode == "history" && argc >= 3) return history(argv[2]);
  std::fprintf(stderr, "usage: eraser_bench apply MODEL [runs [PHOTO]] | history MODEL\n");
  return 2;
}
