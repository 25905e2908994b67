// Background removal around the model, on this machine only (bench/removebg_bench.py drives it and
// sets the figures beside a numpy version of the same steps):
//   removebg_bench steps W H [runs]   the steps before and after one inference on a W × H source
//                                     (input preparation, logits to mask, mask to source size,
//                                     alpha applied), as JSON milliseconds
//   removebg_bench session MODEL [runs]
//                                     one cutout on the cached session against one that builds
//                                     its session first (the generated model stands in)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "removebg/inference.h"
#include "removebg/manager.h"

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

// The same picture the numpy script makes: a seeded noise RGBA raster with alpha 255, except a
// transparent first row when `transparent` (so the flatten step runs).
imaging::RgbaImage picture(std::uint32_t w, std::uint32_t h, bool transparent) {
  imaging::RgbaImage im;
  im.width = w, im.height = h;
  im.pixels.resize(std::size_t{w} * h * 4);
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < im.pixels.size(); ++i) im.pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : rng() & 0xff);
  if (transparent)
    for (std::uint32_t x = 0; x < w; ++x) im.pixels[std::size_t{x} * 4 + 3] = 0;
  return im;
}

int steps(std::uint32_t w, std::uint32_t h, int runs) {
  const auto im = picture(w, h, true);
  std::vector<float> logits(removebg::kPlane);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-8, 8);
  for (auto& v : logits) v = u(rng);
  const double pre = median_ms(runs, [&] { (void)removebg::prepare_input(im); });
  std::vector<std::uint8_t> mask(removebg::kPlane);
  const double sigmoid = median_ms(runs, [&] { removebg::sigmoid_to_alpha(logits, mask); });
  std::vector<std::uint8_t> full;
  const double resize = median_ms(runs, [&] { full = *removebg::resize_mask_to_source(mask, w, h); });
  const double apply = median_ms(runs, [&] { (void)removebg::apply_alpha_mask(im, full); });
  std::printf("{\"prepare\": %.2f, \"sigmoid\": %.2f, \"resize\": %.2f, \"apply\": %.2f, \"total\": %.2f}\n", pre, sigmoid, resize,
              apply, pre + sigmoid + resize + apply);
  return 0;
}

int session(const char* model, int runs) {
  removebg::RemoveBgManager manager;
  const auto im = picture(64, 64, false);
  auto cut = [&] {
    if (!manager.cutout_rgba(model, im)) std::exit(1);
  };
  cut();
  const double reuse = median_ms(runs, cut);
  const double rebuild = median_ms(runs, [&] {
    manager.invalidate_session();
    cut();
  });
  std::printf("{\"reuse\": %.2f, \"rebuild\": %.2f, \"rebuildOverReuse\": %.2f}\n", reuse, rebuild, rebuild / reuse);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "steps" && argc >= 4)
    return steps(std::stoul(argv[2]), std::stoul(argv[3]), argc > 4 ? std::atoi(argv[4]) : 7);
  if (mode == "session" && argc >= 3) return session(argv[2], argc > 3 ? std::atoi(argv[3]) : 9);
  std::fprintf(stderr, "usage: removebg_bench steps W H [runs] | session MODEL [runs]\n");
  return 2;
}
