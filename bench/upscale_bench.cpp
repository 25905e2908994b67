// The tiled upscale against the same network run untiled, on this machine only
// (bench/upscale_bench.py drives it):
//   upscale_bench tiled MODEL W H        one 4× upscale of a W × H photo-like raster through the
//                                        tool's engine (tiles cut, run and pasted one at a time);
//                                        JSON: milliseconds and the process's peak RSS
//   upscale_bench untiled MODEL W H      the bare network on the whole raster in one run of a
//                                        minimal ONNX Runtime program (same options), its output
//                                        only converted to bytes; the same JSON
// Each mode runs once in a fresh process, so the peak RSS is that mode's own.
#include <onnxruntime_cxx_api.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "models/ort_env.h"
#include "upscale/upscale.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

// Smooth shading, mid-frequency texture and edges, as a photo has; deterministic.
imaging::RgbaImage photo(std::uint32_t w, std::uint32_t h) {
  auto im = imaging::RgbaImage::uninitialised(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &im.pixels[(std::size_t{y} * w + x) * 4];
      const double fx = double(x) / w, fy = double(y) / h;
      const double tex = 40 * std::sin(x * 0.21) * std::cos(y * 0.17);
      const bool edge = ((x / 97) + (y / 61)) % 5 == 0;
      p[0] = static_cast<std::uint8_t>(std::clamp(120 + 90 * fx + tex, 0.0, 255.0));
      p[1] = static_cast<std::uint8_t>(std::clamp(60 + 150 * fy - tex / 2, 0.0, 255.0));
      p[2] = edge ? 240 : static_cast<std::uint8_t>(std::clamp(200 - 120 * fx * fy + tex / 3, 0.0, 255.0));
      p[3] = 255;
    }
  return im;
}

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void report(const char* mode, std::uint32_t w, std::uint32_t h, double ms, long baseline_kb) {
  std::printf("{\"mode\":\"%s\",\"width\":%u,\"height\":%u,\"ms\":%.1f,\"peakRssKb\":%ld,\"baselineRssKb\":%ld}\n",
              mode, w, h, ms, peak_rss_kb(), baseline_kb);
}

int tiled(const char* model, std::uint32_t w, std::uint32_t h) {
  const auto src = photo(w, h);
  upscale::UpscaleManager manager;
  // The session is built on a tiny image first, so the timing is the upscale alone.
  if (auto warm = upscale::upscale_rgba(manager, model, std::nullopt, photo(8, 8), upscale::UpscaleScale::X4, {}, {});
      !warm) {
    std::fprintf(stderr, "%s\n", stop_text(warm.error()).c_str());
    return 1;
  }
  const long baseline = peak_rss_kb();
  const auto start = Clock::now();
  auto out = upscale::upscale_rgba(manager, model, std::nullopt, src, upscale::UpscaleScale::X4, {}, {});
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!out) {
    std::fprintf(stderr, "%s\n", stop_text(out.error()).c_str());
    return 1;
  }
  report("tiled", w, h, ms, baseline);
  return 0;
}

// What a caller of the library alone writes: planar floats in, one run, bytes out.
int untiled(const char* model, std::uint32_t w, std::uint32_t h) {
  const auto src = photo(w, h);
  // The library is loaded at run time; this loads it and hands the C++ wrapper its API table.
  auto shared = models::shared_ort_environment();
  if (!shared) {
    std::fprintf(stderr, "%s\n", shared.error().c_str());
    return 1;
  }
  Ort::Env& env = **shared;
  Ort::SessionOptions options;
  options.SetGraphOptimizationLevel(ORT_ENABLE_LAYOUT);
  options.SetIntraOpNumThreads(models::intra_op_thread_count());
  Ort::Session session(env, model, options);
  const long baseline = peak_rss_kb();
  const auto start = Clock::now();
  const std::size_t plane = std::size_t{w} * h;
  std::vector<float> input(3 * plane);
  for (std::size_t i = 0; i < plane; ++i)
    for (int c = 0; c < 3; ++c) input[c * plane + i] = src.pixels[i * 4 + c] * (1.0f / 255.0f);
  const std::array<std::int64_t, 4> shape = {1, 3, h, w};
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  auto tensor = Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), shape.data(), shape.size());
  Ort::AllocatorWithDefaultOptions allocator;
  const auto in_name = session.GetInputNameAllocated(0, allocator);
  const auto out_name = session.GetOutputNameAllocated(0, allocator);
  const char* in_names[] = {in_name.get()};
  const char* out_names[] = {out_name.get()};
  auto outputs = session.Run(Ort::RunOptions{nullptr}, in_names, &tensor, 1, out_names, 1);
  const float* v = outputs[0].GetTensorData<float>();
  const std::size_t out_plane = plane * 16;
  std::vector<std::uint8_t> rgb(out_plane * 3);
  for (std::size_t k = 0; k < out_plane; ++k)
    for (int c = 0; c < 3; ++c) rgb[k * 3 + c] = upscale::output_byte(v[c * out_plane + k]);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  report("untiled", w, h, ms, baseline);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 5 && (mode == "tiled" || mode == "untiled")) {
    const auto w = static_cast<std::uint32_t>(std::stoul(argv[3]));
    const auto h = static_cast<std::uint32_t>(std::stoul(argv[4]));
    try {
      return mode == "tiled" ? tiled(argv[2], w, h) : untiled(argv[2], w, h);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "usage: upscale_bench tiled|untiled MODEL W H\n");
  return 2;
}
