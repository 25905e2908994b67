// The interactive cutout around its models, on this machine only:
//   cutout_bench prompt ENCODER DECODER [runs]
//       one image encoded and one new prompt decoded through the cutout (load_image_session, then
//       predict_fast_mask with a point not decoded before) against the same two graphs run by a
//       minimal ONNX Runtime program (one session each, tensors made by hand); JSON milliseconds
//       and the overhead of ours
//   cutout_bench memory ENCODER DECODER [prompts]
//       resident memory of an open session on a 6000 × 4000 (24 MP) image, and after that many
//       distinct prompts (the decoded-prompt cache is bounded); JSON MiB
// The generated fixture models stand in for the real ones (tests/fixtures/models/generate.py).
#include <onnxruntime_cxx_api.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cutout/encoder.h"
#include "cutout/fast_mask.h"
#include "imaging/encode.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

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

double rss_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string write_image(std::uint32_t w, std::uint32_t h, bool jpeg) {
  auto im = imaging::RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < im.pixels.size(); ++i)
    im.pixels[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>((i * 7) >> 5);
  const std::string path = std::string("/tmp/cutout-bench-") + std::to_string(getpid()) + (jpeg ? ".jpg" : ".png");
  imaging::RgbImage rgb = imaging::RgbImage::uninitialised(w, h);
  for (std::size_t i = 0, n = std::size_t{w} * h; i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb.pixels[i * 3 + c] = im.pixels[i * 4 + c];
  const auto bytes = jpeg ? *imaging::encode_jpeg_bytes(rgb, 90) : *imaging::encode_png_bytes(im);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

cutout::CutoutPredictRequest prompt(const std::string& id, int n) {
  cutout::CutoutPredictRequest r;
  r.session_id = id;
  r.regions = {
      {"r", {{static_cast<float>(n % 1000), static_cast<float>(n / 1000), 1}}, std::nullopt, cutout::MaskLevel::Auto}};
  return r;
}

// The floor: the two graphs on bare sessions, the encoder's input filled once and reused.
double raw_ms(const char* encoder, const char* decoder, int runs) {
  Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "bench");
  Ort::SessionOptions options;
  options.SetGraphOptimizationLevel(ORT_ENABLE_LAYOUT);
  Ort::Session enc(env, encoder, options), dec(env, decoder, options);
  const auto mem = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  std::vector<float> pixels(3 * 1024 * 1024, 0.25f);
  const std::int64_t pshape[] = {1, 3, 1024, 1024};
  int n = 0;
  return median_ms(runs, [&] {
    auto in = Ort::Value::CreateTensor<float>(mem, pixels.data(), pixels.size(), pshape, 4);
    const char* in_names[] = {"pixel_values"};
    const char* out_names[] = {"image_embeddings.0", "image_embeddings.1", "image_embeddings.2"};
    auto emb = enc.Run(Ort::RunOptions{nullptr}, in_names, &in, 1, out_names, 3);
    float point[] = {static_cast<float>(++n), 1};
    std::int64_t label[] = {1};
    const std::int64_t s_point[] = {1, 1, 1, 2}, s_label[] = {1, 1, 1}, s_box[] = {1, 0, 4};
    std::vector<Ort::Value> inputs;
    inputs.push_back(Ort::Value::CreateTensor<float>(mem, point, 2, s_point, 4));
    inputs.push_back(Ort::Value::CreateTensor<std::int64_t>(mem, label, 1, s_label, 3));
    inputs.push_back(Ort::Value::CreateTensor<float>(mem, point, 0, s_box, 3));
    for (auto& e : emb) inputs.push_back(std::move(e));
    const char* names[] = {"input_points",       "input_labels",       "input_boxes",
                           "image_embeddings.0", "image_embeddings.1", "image_embeddings.2"};
    const char* outs[] = {"iou_scores", "pred_masks"};
    (void)dec.Run(Ort::RunOptions{nullptr}, names, inputs.data(), 6, outs, 2);
  });
}

int prompt_bench(const char* encoder, const char* decoder, int runs) {
  const auto path = write_image(1024, 1024, false);
  cutout::CutoutManager manager;
  int n = 0;
  auto once = [&] {
    const auto loaded = cutout::load_image_session(manager, encoder, std::nullopt, path);
    if (!loaded || !cutout::predict_fast_mask(manager, decoder, prompt(loaded->session_id, ++n))) std::exit(1);
  };
  once();  // builds both sessions
  const double ours = median_ms(runs, once);
  const double raw = raw_ms(encoder, decoder, runs);
  std::remove(path.c_str());
  std::printf("{\"ours\": %.2f, \"onnxRuntime\": %.2f, \"overhead\": %.2f}\n", ours, raw, ours - raw);
  return 0;
}

int memory_bench(const char* encoder, const char* decoder, int prompts) {
  const auto path = write_image(6000, 4000, true);
  cutout::CutoutManager manager;
  const double before = rss_mib();
  const auto loaded = cutout::load_image_session(manager, encoder, std::nullopt, path);
  if (!loaded) return std::fprintf(stderr, "%s\n", loaded.error().c_str()), 1;
  const double open = rss_mib();
  for (int i = 0; i < prompts; ++i)
    if (!cutout::predict_fast_mask(manager, decoder, prompt(loaded->session_id, i))) return 1;
  const double after = rss_mib();
  std::remove(path.c_str());
  std::printf("{\"beforeMiB\": %.1f, \"openMiB\": %.1f, \"afterPromptsMiB\": %.1f, \"prompts\": %d}\n", before, open,
              after, prompts);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "prompt" && argc >= 4) return prompt_bench(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 10);
  if (mode == "memory" && argc >= 4) return memory_bench(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 100);
  std::fprintf(stderr, "usage: cutout_bench prompt ENCODER DECODER [runs] | memory ENCODER DECODER [prompts]\n");
  return 2;
}
