// Where a trace spends its time: the stages of the vectorizer timed one by one in one process on
// one picture (decode, preparation, clustering, outlines and curves, SVG text), then the whole
// trace as the commands run it. Complements bench/vectorize_bench.py, which times whole processes.
//
// usage: vectorize_stages_bench FILE [color|binary] [RUNS]

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "clustrum/color_clusters/clusters.h"
#include "imaging/decode.h"
#include "pathsmith/converter.h"
#include "pathsmith/svg.h"
#include "vectorize/trace.h"

using namespace velmora;

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Runs one stage, prints its time and hands back its result, so stages can be chained. The time is
// read before the line is printed, so output is not counted. The callable has to return a value,
// since the result is held in a variable.
template <class Fn>
auto timed(const char* stage, Fn&& fn) {
  const auto t = std::chrono::steady_clock::now();
  auto value = fn();
  std::printf("  %-22s %9.2f ms\n", stage, ms_since(t));
  return value;
}

// The default options' tracing parameters, as the converter derives them.
constexpr double kCorner = 60.0 / 180.0 * 3.141592653589793;
// Angles are in radians: 45 degrees is about 0.785, and the 60 degrees above about 1.047.
constexpr double kSplice = 45.0 / 180.0 * 3.141592653589793;

// Follows the one-bit path: threshold the picture, label its connected runs, then trace each
// cluster. The subpath count it returns is what main prints.
std::size_t trace_binary(const clustrum::ColorImage& image) {
  const auto bits = timed("one-bit image", [&] {
    PixelBytes dark(image.width * image.height);
    // Only the first channel of each pixel is tested: 127 becomes 1 (dark), 128 becomes 0.
    for (std::size_t i = 0; i < dark.size(); ++i) dark[i] = image.pixels[4 * i] < 128 ? 1 : 0;
    return clustrum::BinaryImage::of_bits(image.width, image.height, std::move(dark));
  });
  const auto clusters = timed("label", [&] { return bits.to_run_clusters(false); });
  return timed("outlines and curves", [&] {
    std::size_t n = 0;
    // Clusters of size 15 or less are skipped, the same 16 that trace_color sets as
    // min_layer_area. Each remaining one is rebuilt as a bitmap from its own runs and rectangle,
    // with the rectangle's top left corner passed alongside as its position.
    for (const auto& cluster : clusters)
      if (cluster.size >= 16)
        n += clustrum::image_to_compound_path({cluster.rect.left, cluster.rect.top},
                                              clustrum::BinaryImage::of_runs(cluster.runs, cluster.rect),
                                              clustrum::PathMode::Spline, 10, kCorner, 4.0, kSplice)
                 .paths.size();
    return n;
  });
}

// Takes the image by value because the clustering step consumes it. The configuration reads the
// image's dimensions, so it has to be built before that move; a 640 × 480 picture gives a
// max_layer_area of 307200.
std::size_t trace_color(clustrum::ColorImage image) {
  clustrum::ClusteringConfig config{.diagonal_merge = false,
                                    .hierarchy_limit = 4294967295u,
                                    .pixels_per_tick = 25600,
                                    .min_layer_area = 16,
                                    .max_layer_area = image.width * image.height,
                                    .is_same_color_a = 2,
                                    .same_color_tolerance = 1,
                                    .deepen_threshold = 16,
                                    .max_hollow_neighbours = 1,
                                    .key_color = {},
                                    .discard_key_pixels = true};
  auto set = timed("colour clustering", [&] { return clustrum::Runner(config, std::move(image)).run(); });
  return timed("outlines and curves", [&] {
    const auto view = clustrum::ClustersView::of(set);
    std::size_t n = 0;
    // The output list holds indexes into set.clusters, so only the clusters named there are
    // traced. The view is made from the finished set, which stays alive for the whole walk.
    for (const auto index : set.output)
      n += set.clusters[index]
               .to_compound_path(view, false, clustrum::PathMode::Spline, 10, kCorner, 4.0, kSplice)
               .paths.size();
    return n;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vectorize_stages_bench FILE [color|binary] [RUNS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // The file is read once, before any timing, so disk access is in none of the figures.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  vectorize::VectorizeOptions options;
  const bool binary = argc > 2 && std::string(argv[2]) == "binary";
  // Any other word, or none, keeps the default options and takes the colour path.
  if (binary) options.color_mode = vectorize::VectorColorMode::Binary;
  const int runs = argc > 3 ? std::stoi(argv[3]) : 3;
  for (int run = 0; run < runs; ++run) {
    std::printf("run %d\n", run + 1);
    auto decoded = timed("decode", [&] { return imaging::decode_image_bytes(bytes, false); });
    if (!decoded) {
      std::fprintf(stderr, "%s\n", decoded.error().c_str());
      return 1;
    }
    imaging::RgbaImage raster = std::move(decoded->rgba);
    // The reduction works on raster in place and has no result of its own; the 0 is there only
    // because timed needs a value.
    timed("reduce", [&] {
      vectorize::reduce_pixels(raster, options);
      return 0;
    });
    // This copy into the clusterer's image type falls between stages and is in no printed time.
    clustrum::ColorImage image{{raster.pixels.begin(), raster.pixels.end()}, raster.width, raster.height};
    const std::size_t paths = binary ? trace_binary(image) : trace_color(std::move(image));
    // Starts again from the encoded bytes, so it repeats the decoding and shares nothing with the
    // stages above. A failed trace shows as 0 SVG bytes.
    auto whole = timed("whole trace", [&] { return vectorize::trace_to_svg(bytes, options); });
    std::printf("  %zu subpaths, %zu SVG bytes\n", paths, whole ? whole->svg.size() : 0);
  }
}
