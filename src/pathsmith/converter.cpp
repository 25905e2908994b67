/*
 * Traces a raster into coloured compound paths. convert() goes one of two ways: binary_trace()
 * reduces the pixels to one bit and hands them to bits_trace(), while color_trace() marks
 * transparent pixels with a key colour, clusters once or twice and traces each resulting cluster.
 * convert_bits() enters directly at bits_trace() with a finished one-bit image. A Stop thrown on
 * the way is caught in the two public functions and becomes a failure with stopped set; running
 * out of key colours is returned as an ordinary value with stopped false.
 */
#include "pathsmith/converter.h"

#include <array>
#include <random>

#include "clustrum/stop.h"
#include "core/ordered_work.h"
#include "core/parallel.h"

namespace velmora::pathsmith {

using namespace clustrum;

namespace {

constexpr double kPi = 3.141592653589793;
// An area of 262144 pixels, such as one shape with bounds of 512 × 512.
constexpr double kPixelsPerThread = 256.0 * 1024;

// The cast comes before the division; in integers 60 / 180 would be 0 instead of a third of pi.
double radians(std::int32_t degrees) { return static_cast<double>(degrees) / 180.0 * kPi; }

// Both in radians, whereas the config holds whole degrees.
struct Angles {
  double corner;
  double splice;
};

// The speckle setting is a side length and is squared before use: with the default 4, a cluster of
// size 15 is dropped and one of 16 is kept. A setting of 0 keeps all clusters.
SvgFile bits_trace(const BinaryImage& bits, const ConverterConfig& config, Angles angles) {
  SvgFile file{{}, bits.width, bits.height, config.path_precision};
  const std::size_t speckle_area = config.filter_speckle * config.filter_speckle;
  std::vector<BinaryRunCluster> kept;
  for (BinaryRunCluster& cluster : bits.to_run_clusters(false))
    if (cluster.size >= speckle_area) kept.push_back(std::move(cluster));
  // Sized before the threads start, so each index writes its own element without locking or
  // reallocation, and the paths keep the cluster order whichever thread finishes first.
  file.paths.resize(kept.size(), SvgPath{{}, Color{0, 0, 0, 255}});
  // A shape's outline costs about its bounds' area: threads only for as many as that work earns.
  double area = 0;
  for (const BinaryRunCluster& cluster : kept)
    area += static_cast<double>(cluster.rect.width()) * cluster.rect.height();
  parallel_for(kept.size(), parallel_threads(kept.size(), area, kPixelsPerThread), [&](std::size_t i) {
    // The image is built for the shape's bounds only, so the top-left corner goes along to place
    // the path within the whole picture.
    const PixelRect& rect = kept[i].rect;
    file.paths[i].path =
        image_to_compound_path({rect.left, rect.top}, BinaryImage::of_runs(kept[i].runs, rect), config.mode,
                               config.max_iterations, angles.corner, config.segment_length, angles.splice);
  });
  return file;
}

// Takes the image by value because its buffer is overwritten. Only the first byte of a pixel, red,
// is compared: 127 gives 1 and 128 gives 0.
SvgFile binary_trace(ColorImage image, const ConverterConfig& config, Angles angles) {
  // The one-bit image is made in place of the pixels it is read from, a byte each.
  const std::size_t count = image.width * image.height;
  std::uint8_t* px = image.pixels.data();
  // The loop must run forwards: byte i is written after byte 4i is read, so writes never pass the
  // reads. Backwards, writing pixel 4 would destroy the red of pixel 1, also at byte 4.
  for (std::size_t i = 0; i < count; ++i) px[i] = px[4 * i] < 128 ? 1 : 0;
  image.pixels.resize(count);
  return bits_trace(BinaryImage::of_bits(image.width, image.height, std::move(image.pixels)), config, angles);
}

// Enough fully transparent pixels on five sampled rows make the image keyed.
bool should_key(const ColorImage& image) {
  // A height of 0 would make h - 1 below wrap around to a huge row number.
  if (image.width == 0 || image.height == 0) return false;
  // Two fifths of one row's width, counted over all sampled rows together: a width of 100 needs 40
  // transparent pixels.
  const auto threshold = static_cast<std::size_t>(static_cast<float>(image.width * 2) * 0.2f);
  const std::size_t h = image.height;
  std::size_t count = 0;
  // For a height of 100 these are rows 0, 25, 50, 75 and 99. Below a height of 5 some rows
  // coincide and are counted again.
  for (const std::size_t y : {std::size_t{0}, h / 4, h / 2, (3 * h) / 4, h - 1})
    for (std::size_t x = 0; x < image.width; ++x) {
      if (image.pixels[4 * (y * image.width + x) + 3] == 0) ++count;
      if (count >= threshold) return true;
    }
  return false;
}

// Ignores alpha, so a colour hidden under a transparent pixel also counts as present.
bool appears(const ColorImage& image, Color c) {
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
    if (image.pixels[i] == c.r && image.pixels[i + 1] == c.g && image.pixels[i + 2] == c.b) return true;
  return false;
}

// Tries six saturated colours first, then up to six random ones, and gives up with nullopt if all
// of them occur. Each try may scan the whole image.
std::optional<Color> find_unused_color(const ColorImage& image) {
  static constexpr std::array<Color, 6> kFixed{{{255, 0, 0, 255},
                                                {0, 255, 0, 255},
                                                {0, 0, 255, 255},
                                                {255, 255, 0, 255},
                                                {0, 255, 255, 255},
                                                {255, 0, 255, 255}}};
  for (const Color c : kFixed)
    if (!appears(image, c)) return c;
  // One generator per thread, seeded on first use, so no lock is needed. The key can differ
  // between runs once the fixed colours are used up.
  thread_local std::mt19937 random{std::random_device{}()};
  for (int i = 0; i < 6; ++i) {
    const auto r = static_cast<std::uint8_t>(random()), g = static_cast<std::uint8_t>(random()),
               b = static_cast<std::uint8_t>(random());
    const Color c{r, g, b, 255};
    if (!appears(image, c)) return c;
  }
  return std::nullopt;
}

// A colour precision of 6 gives is_same_color_a the value 2, and 8 gives 0. Key pixels are
// discarded here only for Stacked; for Cutout they stay until the second pass, which discards
// them.
ClusteringConfig first_pass(const ConverterConfig& config, const ColorImage& image, Color key) {
  const std::size_t speckle_area = config.filter_speckle * config.filter_speckle;
  return {.diagonal_merge = config.layer_difference == 0,
          .hierarchy_limit = 4294967295u,
          .pixels_per_tick = 25600,
          .min_layer_area = speckle_area,
          .max_layer_area = image.width * image.height,
          .is_same_color_a = 8 - config.color_precision,
          .same_color_tolerance = 1,
          .deepen_threshold = config.layer_difference,
          .max_hollow_neighbours = 1,
          .key_color = key,
          .discard_key_pixels = config.hierarchical == Hierarchical::Stacked};
}

// Sets no minimum area, since speckle filtering belongs to the first pass.
ClusteringConfig second_pass(std::size_t pixel_count, Color key) {
  return {.diagonal_merge = false,
          .hierarchy_limit = 64,
          .pixels_per_tick = 25600,
          .min_layer_area = 0,
          .max_layer_area = pixel_count,
          .is_same_color_a = 0,
          .same_color_tolerance = 1,
          .deepen_threshold = 0,
          .max_hollow_neighbours = 0,
          .key_color = key,
          .discard_key_pixels = true};
}

std::expected<SvgFile, ConvertFailure> color_trace(ColorImage image, const ConverterConfig& config, Angles angles) {
  // Saved now because the image is moved into the Runner before the file record is made.
  const std::size_t width = image.width, height = image.height;
  Color key{};
  if (should_key(image)) {
    const auto unused = find_unused_color(image);
    if (!unused) return std::unexpected(ConvertFailure{"unable to find unused color in image to use as key", false});
    key = *unused;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
      if (image.pixels[i + 3] == 0) {
        // The key colour replaces transparency: alpha becomes 255, and from here on only the
        // colour identifies these pixels. Pixels with alpha 1 to 254 are left as they are.
        image.pixels[i] = key.r;
        image.pixels[i + 1] = key.g;
        image.pixels[i + 2] = key.b;
        image.pixels[i + 3] = 255;
      }
  }
  // Must precede the move of the image, whose dimensions it reads.
  const ClusteringConfig first = first_pass(config, image, key);
  ClusterSet set = Runner(first, std::move(image)).run();
  // Cutout paints the first result flat and clusters that picture again, replacing the set.
  if (config.hierarchical == Hierarchical::Cutout) {
    ColorImage painted = ClustersView::of(set).to_color_image();
    const std::size_t count = painted.width * painted.height;
    set = Runner(second_pass(count, key), std::move(painted)).run();
  }
  // Made after the optional second pass so that it matches the clusters traced below.
  const ClustersView view = ClustersView::of(set);
  SvgFile file{{}, width, height, config.path_precision};
  // Painted from the last of the output to the first.
  file.paths.resize(set.output.size());
  for_each_ordered(set.output.size(), [&](std::size_t i) {
    // Reversed: with five outputs, path 0 comes from output[4].
    const ClusterIndex index = set.output[set.output.size() - 1 - i];
    // Checked first because operator[] on the next line would not do it.
    if (index >= set.clusters.size()) stop_out_of_bounds(index, set.clusters.size());
    const ColorCluster& cluster = set.clusters[index];
    file.paths[i] = {cluster.to_compound_path(view, false, config.mode, config.max_iterations, angles.corner,
                                              config.segment_length, angles.splice),
                     cluster.residue_color()};
  });
  return file;
}

}  // namespace

// Only Stop is turned into a failure; other exceptions, such as std::bad_alloc, pass through to
// the caller.
std::expected<SvgFile, ConvertFailure> convert(ColorImage image, const ConverterConfig& config) {
  const Angles angles{radians(config.corner_threshold), radians(config.splice_threshold)};
  try {
    if (config.color_mode == ColorMode::Binary) return binary_trace(std::move(image), config, angles);
    return color_trace(std::move(image), config, angles);
  } catch (const Stop& stopped) {
    return std::unexpected(ConvertFailure{stopped.what(), true});
  }
}

// Of the config, only the speckle, path and angle settings matter here; color_mode and the colour
// clustering settings are not read.
std::expected<SvgFile, ConvertFailure> convert_bits(std::size_t width, std::size_t height, PixelBytes bits,
                                                    const ConverterConfig& config) {
  const Angles angles{radians(config.corner_threshold), radians(config.splice_threshold)};
  try {
    return bits_trace(BinaryImage::of_bits(width, height, std::move(bits)), config, angles);
  } catch (const Stop& stopped) {
    return std::unexpected(ConvertFailure{stopped.what(), true});
  }
}

}  // namespace velmora::pathsmith
