/*
 * Turns the bytes of a picture into SVG text with statistics. trace_to_svg takes one of two roads:
 * a grey picture in Binary mode that needs no other preparation becomes a one-bit image straight
 * from its levels, and the rest goes as RGBA through downscale, remove_background and
 * reduce_pixels, in that order. Both roads take black and white from binary_value, so a change to
 * that rule reaches both. They meet again at write_svg.
 */
#include "vectorize/trace.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "imaging/decode.h"
#include "imaging/reencode.h"
#include "imaging/resample.h"
#include "pathsmith/svg.h"

namespace velmora::vectorize {

namespace {

// Compares channel by channel, limit included, and ignores alpha, which callers test themselves.
// With a tolerance of 10, 240 matches 250 but 239 does not. The widening to int lets the
// difference go negative.
bool within(const std::uint8_t* px, std::array<std::uint8_t, 3> color, int tolerance) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int{px[c]} - int{color[static_cast<std::size_t>(c)]}) > tolerance) return false;
  return true;
}

// The longer side brought down to the limit, colour weighted by alpha.
Result<imaging::RgbaImage> downscale(imaging::RgbaImage image, std::uint32_t max_dimension) {
  const std::uint32_t longer = std::max(image.width, image.height);
  // A limit of 0 means no limit, and a picture already within it comes back as it is.
  if (max_dimension == 0 || longer <= max_dimension) return image;
  const double s = static_cast<double>(max_dimension) / static_cast<double>(longer);
  auto side = [s](std::uint32_t v) {
    // For 3000 by 1000 and a limit of 1600 the factor is 0.533, giving 1600 by 533. For 4000 by 1
    // the short side would round from 0.4 to 0, so it is held at 1.
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(s * static_cast<double>(v))));
  };
  const std::uint32_t w = side(image.width), h = side(image.height);
  // The product is made in size_t, as two 32-bit sides times 4 could overflow 32 bits.
  if (image.pixels.size() != std::size_t{image.width} * image.height * 4)
    return fail("cannot prepare image for resizing: buffer does not match the image size");
  imaging::ResampleOptions lanczos;
  lanczos.kernel = imaging::ResampleKernel::Lanczos3;
  auto resized = imaging::resample(image, w, h, lanczos);
  if (!resized) return fail("cannot downscale image for vectorization: {}", resized.error());
  if (resized->pixels.size() < std::size_t{w} * h * 4) return fail("cannot build resized RGBA buffer");
  return std::move(*resized);
}

pathsmith::ConverterConfig converter_config(const VectorizeOptions& o) {
  pathsmith::ConverterConfig c;
  c.color_mode = o.color_mode == VectorColorMode::Binary ? pathsmith::ColorMode::Binary : pathsmith::ColorMode::Color;
  c.hierarchical =
      o.hierarchical == VectorHierarchical::Cutout ? pathsmith::Hierarchical::Cutout : pathsmith::Hierarchical::Stacked;
  // The cap is applied in 64 bits before the cast, so a huge value cannot be cut down to a small
  // one where size_t is narrower.
  c.filter_speckle = static_cast<std::size_t>(std::min<std::uint64_t>(o.filter_speckle, 64));
  c.color_precision = std::clamp(o.color_precision, 1, 8);
  c.layer_difference = std::clamp(o.layer_difference, 0, 255);
  // The two enums count in opposite directions, so this depends on the numbers of both: Spline 0
  // gives 2, Polygon 1 gives 1, Pixel 2 gives 0.
  c.mode = static_cast<clustrum::PathMode>(2 - static_cast<int>(o.curve_mode));
  c.corner_threshold = std::clamp(o.corner_threshold, 0, 180);
  // This and the next two settings are fixed here; no option of the request reaches them.
  c.segment_length = 4.0;
  c.max_iterations = 10;
  c.splice_threshold = 45;
  c.path_precision = std::min<std::uint32_t>(o.path_precision, 6);
  return c;
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) { return imaging::elapsed_ms_since(start); }

}  // namespace

// Corners are pixel indexes, turned into byte offsets by the factor 4. One whose alpha is below
// kOpaque is never counted, whatever its colour.
int count_matching_corners(const imaging::RgbaImage& image, const std::array<std::size_t, 4>& corners,
                           std::array<std::uint8_t, 3> color, int tolerance) {
  int count = 0;
  for (const std::size_t corner : corners) {
    const std::uint8_t* px = image.pixels.data() + corner * 4;
    if (px[3] >= kOpaque && within(px, color, tolerance)) ++count;
  }
  return count;
}

// Picks the background colour from the corners, then clears it inwards from the border through
// touching pixels. An area of the same colour enclosed by other opaque colours is not reached and
// stays.
void remove_background(imaging::RgbaImage& image) {
  const std::size_t w = image.width, h = image.height;
  if (w < 2 || h < 2) return;
  // Top left, top right, bottom left, bottom right: for 4 by 3 pixels these are 0, 3, 8 and 11.
  const std::array<std::size_t, 4> corners{0, w - 1, (h - 1) * w, (h - 1) * w + w - 1};
  std::vector<std::array<std::uint8_t, 3>> candidates;
  for (const std::size_t corner : corners) {
    const std::uint8_t* px = image.pixels.data() + corner * 4;
    if (px[3] < kOpaque) continue;
    const std::array<std::uint8_t, 3> color{px[0], px[1], px[2]};
    bool known = false;
    // A corner close to a colour already listed adds no candidate, so near shades are represented
    // by the first one met.
    for (const auto& c : candidates) known = known || within(px, c, kBackgroundTolerance);
    if (!known) candidates.push_back(color);
  }
  // No corner is opaque, so there is no colour to go by and the picture is left untouched.
  if (candidates.empty()) return;
  std::array<std::uint8_t, 3> background = candidates[0];
  int best = -1;
  for (const auto& c : candidates) {
    // With two white corners on top and two black ones below, both candidates score 2 and black,
    // listed later, is taken.
    const int score = count_matching_corners(image, corners, c, kBackgroundTolerance);
    if (score >= best) {  // of equal scores the later candidate wins
      best = score;
      background = c;
    }
  }
  std::uint8_t* pixels = image.pixels.data();
  auto qualifies = [&](std::size_t i) {
    const std::uint8_t* px = pixels + i * 4;
    // Pixels below kOpaque pass whatever their colour, so the fill can cross a see-through margin
    // to reach the background behind it.
    return px[3] < kOpaque || within(px, background, kBackgroundTolerance);
  };
  std::vector<std::uint8_t> visited(w * h, 0);
  std::deque<std::size_t> queue;
  auto seed = [&](std::size_t i) {
    if (visited[i] || !qualifies(i)) return;
    // Marked when queued and not when taken out, so a pixel enters the queue at most once and the
    // queue cannot outgrow the picture.
    visited[i] = 1;
    queue.push_back(i);
  };
  // The whole border is seeded, not just the corners, so background cut off from every corner but
  // touching an edge is cleared too. The left and right columns follow without their end pixels,
  // which these rows cover.
  for (std::size_t x = 0; x < w; ++x) {
    seed(x);
    seed((h - 1) * w + x);
  }
  if (h >= 3)
    for (std::size_t y = 1; y + 1 < h; ++y) {
      seed(y * w);
      seed(y * w + w - 1);
    }
  while (!queue.empty()) {
    const std::size_t i = queue.front();
    queue.pop_front();
    std::fill_n(pixels + i * 4, 4, std::uint8_t{0});
    const std::size_t x = i % w, y = i / w;
    // The column tests keep the fill from wrapping into the neighbouring row, and the row tests
    // keep the index inside the picture. Only the four direct neighbours are tried, so the fill
    // does not slip through diagonal gaps.
    if (x > 0) seed(i - 1);
    if (x + 1 < w) seed(i + 1);
    if (i >= w) seed(i - w);
    if (y + 1 < h) seed(i + w);
  }
}

namespace {

// Black (0) or white (255): the pixel composited over white, in single precision, against the threshold.
std::uint8_t binary_value(const std::uint8_t* p, float threshold, bool invert) {
  const float a = static_cast<float>(p[3]) / 255.0f;
  // White's share of the result: a black pixel with alpha 51 has a = 0.2 and k = 204, so its luma
  // is about 204 and it turns white at a threshold of 128.
  const float k = (1.0f - a) * 255.0f;
  const float r = a * static_cast<float>(p[0]) + k;
  const float g = a * static_cast<float>(p[1]) + k;
  const float b = k + a * static_cast<float>(p[2]);
  const float luma = (r * 0.2126f + g * 0.7152f) + b * 0.0722f;
  // Comparing with `invert` by != flips the outcome when it is set; a luma equal to the threshold
  // counts as white before that flip.
  return ((luma >= threshold) != invert) ? 255 : 0;
}

// binary_value of each opaque grey level, the whole of a grey or one-bit picture.
std::array<std::uint8_t, 256> grey_levels(const VectorizeOptions& options) {
  std::array<std::uint8_t, 256> grey;
  for (unsigned v = 0; v < 256; ++v) {
    const std::uint8_t px[4] = {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255};
    grey[v] = binary_value(px, static_cast<float>(options.binary_threshold), options.invert);
  }
  return grey;
}

// The RGBA that the grey levels stand for.
imaging::RgbaImage widened(const imaging::GreyImage& grey) {
  // The buffer starts without values, so grey.pixels must hold one level for each pixel or part of
  // it would stay unset.
  auto rgba = imaging::RgbaImage::uninitialised(grey.width, grey.height);
  std::uint8_t* out = rgba.pixels.data();
  for (const std::uint8_t v : grey.pixels) {
    out[0] = out[1] = out[2] = v;
    out[3] = 255;
    out += 4;
  }
  return rgba;
}

}  // namespace

// Afterwards alpha is either 0 or 255. Binary mode makes all pixels opaque, so those cleared by
// remove_background turn white at a threshold of 128, or black when inverted; colour mode keeps
// them transparent.
void reduce_pixels(imaging::RgbaImage& image, const VectorizeOptions& options) {
  std::uint8_t* p = image.pixels.data();
  const std::size_t count = std::size_t{image.width} * image.height;
  if (options.color_mode == VectorColorMode::Binary) {
    const float threshold = static_cast<float>(options.binary_threshold);
    // Opaque grey is looked up: the same sums, made once a level.
    const std::array<std::uint8_t, 256> grey = grey_levels(options);
    for (std::size_t i = 0; i < count; ++i, p += 4) {
      // The table was built with alpha 255, so only exactly that alpha may use it; kOpaque would
      // not be a strict enough test.
      const bool opaque_grey = p[3] == 255 && p[0] == p[1] && p[1] == p[2];
      const std::uint8_t v = opaque_grey ? grey[p[0]] : binary_value(p, threshold, options.invert);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    if (p[3] >= kOpaque) p[3] = 255;
    else p[0] = p[1] = p[2] = p[3] = 0;
  }
}

namespace {

// A grey picture that is traced in black and white at its own size, with no background
// removed, goes from its levels straight to the one-bit image (1 where reduce_pixels makes
// black, as convert() would read it); the rest is widened to the RGBA it stands for.
bool traced_as_levels(const imaging::GreyImage& grey, const VectorizeOptions& options) {
  const std::uint32_t longer = std::max(grey.width, grey.height);
  // The size test has to agree with the early return in downscale, or a picture that should shrink
  // would be traced at full size.
  return !options.remove_background && (options.max_dimension == 0 || longer <= options.max_dimension);
}

std::expected<pathsmith::SvgFile, pathsmith::ConvertFailure> trace_levels(imaging::GreyImage grey,
                                                                          const VectorizeOptions& options) {
  std::array<std::uint8_t, 256> bit = grey_levels(options);
  // The levels are only 0 or 255 at this point, so this maps black to 1 and white to 0.
  for (std::uint8_t& b : bit) b = b < 128 ? 1 : 0;
  // Luma grows with the level, so the table is one step at the first level that differs from
  // level 0: a comparison the compiler makes on whole vectors. The table stays the rule.
  unsigned step = 1;
  while (step < 256 && bit[step] == bit[0]) ++step;
  bool is_step = true;
  // If the first white level is 128, the bits are 1 up to 127 and 0 from there, with step at 128.
  // If all levels agree, step is 256 and each pixel falls below it.
  for (unsigned v = 0; v < 256; ++v) is_step = is_step && bit[v] == (v < step ? bit[0] : bit[0] ^ 1);
  if (is_step) {
    const std::uint8_t below = bit[0], above = bit[0] ^ 1;
    for (std::uint8_t& v : grey.pixels) v = v < step ? below : above;
  } else {
    for (std::uint8_t& v : grey.pixels) v = bit[v];
  }
  return pathsmith::convert_bits(grey.width, grey.height, std::move(grey.pixels), converter_config(options));
}

}  // namespace

Result<TraceResult> trace_to_svg(imaging::ByteView bytes, const VectorizeOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  imaging::DecodedGreyOrRgba read;
  // Only Binary mode asks the decoder to keep grey, so in colour mode read.grey stays empty and
  // the RGBA road is taken.
  if (options.color_mode == VectorColorMode::Binary) read = TRY(imaging::decode_image_bytes_keep_grey(bytes));
  else read.image = TRY(imaging::decode_image_bytes(bytes, false));
  imaging::DecodedImage& decoded = read.image;
  TraceResult result;
  std::expected<pathsmith::SvgFile, pathsmith::ConvertFailure> file;
  if (read.grey && traced_as_levels(*read.grey, options)) {
    result.width = result.traced_width = read.grey->width;
    result.height = result.traced_height = read.grey->height;
    file = trace_levels(std::move(*read.grey), options);
  } else {
    if (read.grey) decoded.rgba = widened(*read.grey);
    // Frees the levels once they are widened, before downscaling needs memory of its own.
    read.grey.reset();
    // Recorded before the pixels are moved into downscale, since these are the source's dimensions
    // and not the traced ones.
    result.width = decoded.rgba.width;
    result.height = decoded.rgba.height;
    imaging::RgbaImage raster = TRY(downscale(std::move(decoded.rgba), options.max_dimension));
    // Works on the smaller raster, and must come before reduce_pixels: in Binary mode that leaves
    // only opaque black and white, and the original background colour is gone.
    if (options.remove_background) remove_background(raster);
    reduce_pixels(raster, options);
    result.traced_width = raster.width;
    result.traced_height = raster.height;
    clustrum::ColorImage image{std::move(raster.pixels), raster.width, raster.height};  // handed over, not copied
    raster = {};
    file = pathsmith::convert(std::move(image), converter_config(options));
  }
  const std::uint32_t width = result.width, height = result.height;
  if (!file) {
    // A stopped conversion passes its own text on unchanged, while other failures get the prefix.
    if (file.error().stopped) return fail(std::move(file.error().text));
    return fail("vectorization failed: {}", file.error().text);
  }
  // The document is given the source's size even when the trace was made on a smaller raster, for
  // example 3200 by 2000 for a trace at 1600 by 1000.
  auto document = TRY(pathsmith::write_svg(*file, width, height));
  result.svg = std::move(document.text);
  result.bytes_in = bytes.size();
  // Measured on result.svg because document.text has just been moved from.
  result.bytes_out = result.svg.size();
  result.path_count = document.path_count;
  result.color_count = document.color_count;
  result.elapsed_ms = elapsed_ms(start);
  result.source_format = decoded.props.format;
  return result;
}

}  // namespace velmora::vectorize
