// The outline tool's side of bench/outline_bench.py: the distance field of a subject mask and a
// solid stroke rendered from it, on a square canvas, the way preparation and export run them.
//
// usage: outline_bench SIDE RUNS MASK_PGM   (the mask: binary PGM, 255 = subject)
// Prints one JSON line with the median milliseconds of each step.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "outline/prepare.h"
#include "outline/render.h"

using namespace velmora;

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Takes a copy, so sorting leaves the caller's samples in run order. With an even count it returns
// the upper of the two middle values: four samples give index 2, the third smallest. The vector
// must hold at least one sample.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<std::uint8_t> read_pgm(const char* path, std::uint32_t side) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  std::uint32_t w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // One whitespace byte separates the header from the pixels; it has to be consumed here or every
  // mask value would shift by one.
  in.get();
  std::vector<std::uint8_t> mask(std::size_t{side} * side);
  in.read(reinterpret_cast<char*>(mask.data()), static_cast<std::streamsize>(mask.size()));
  // A file that cannot be opened and one with fewer than side × side pixel bytes both leave the
  // stream failed, so this one test covers them.
  if (magic != "P5" || w != side || h != side || !in) std::fprintf(stderr, "bad mask %s\n", path), std::exit(2);
  // Reduces the bytes to 0 or 1: 127 becomes 0, 128 becomes 1. The loop in main relies on this
  // when it copies the values into the soft mask as 0.0 or 1.0.
  for (auto& m : mask) m = m >= 128;
  return mask;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: outline_bench SIDE RUNS MASK_PGM\n");
    return 2;
  }
  const auto side = static_cast<std::uint32_t>(std::stoul(argv[1]));
  const int runs = std::stoi(argv[2]);
  const auto mask = read_pgm(argv[3], side);

  outline::PreparedOutline p;
  // The pixels start uninitialised, so the loop below has to write all four channels of each one.
  auto padded = std::make_shared<imaging::RgbaImage>(imaging::RgbaImage::uninitialised(side, side));
  std::vector<float> soft(mask.size());
  for (std::size_t i = 0; i < mask.size(); ++i) {
    std::uint8_t* px = padded->pixels.data() + i * 4;
    px[0] = 200, px[1] = 60, px[2] = 40, px[3] = mask[i] ? 255 : 0;
    soft[i] = mask[i];
  }
  p.padded = padded;
  p.soft_mask = std::make_shared<const std::vector<float>>(std::move(soft));
  p.work_width = p.work_height = p.source_width = p.source_height = side;
  p.bbox = {0, 0, side, side};
  p.ref_dim = side;
  p.max_distance_px = 1200;
  outline::OutlineConfig config;
  config.shadow.enabled = false;
  config.canvas_mode = outline::OutlineCanvasMode::KeepOriginal;

  std::vector<double> field_ms, stroke_ms;
  std::uint64_t check = 0;
  for (int r = 0; r < runs; ++r) {
    auto t = std::chrono::steady_clock::now();
    // The field is computed anew in each run and stored in p before the render, which takes p as
    // its input.
    p.distance =
        std::make_shared<const std::vector<float>>(outline::distance_field(mask, side, side, p.max_distance_px));
    field_ms.push_back(ms_since(t));
    t = std::chrono::steady_clock::now();
    // The image outlives the next time reading, so freeing it is not counted in the stroke time.
    const auto image = outline::render_outline(p, config);
    stroke_ms.push_back(ms_since(t));
    // Folding one byte of each render into the printed line makes the output depend on the
    // rendered pixels.
    check += image.pixels[image.pixels.size() / 2];
  }
  // The total is the sum of the two medians, not the median of the per-run sums: fields 1, 2, 9
  // with strokes 9, 2, 1 give 4, though the runs took 10, 4 and 10.
  std::printf("{\"field\":%.2f,\"stroke\":%.2f,\"total\":%.2f,\"check\":%llu}\n", median(field_ms), median(stroke_ms),
              median(field_ms) + median(stroke_ms), static_cast<unsigned long long>(check));
  return 0;
}
