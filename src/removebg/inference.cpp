/*
 * Makes the background of an image transparent with the help of a model. run_birefnet goes through
 * the steps: prepare_input gives an opaque, normalised 1024 × 1024 view as planar floats, the
 * session returns one logit per pixel, the logits become an 8-bit mask, and the mask is resized to
 * the source and multiplied into its alpha. The colours of the result come from the original
 * image, so the small view affects only the transparency. The one piece of shared state is the
 * constant table behind norm_table().
 */
#include "removebg/inference.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/alpha.h"
#include "imaging/resample.h"

namespace velmora::removebg {
namespace {

constexpr std::array<float, 3> kMean = {0.485f, 0.456f, 0.406f};
constexpr std::array<float, 3> kScale = {4.366812f, 4.4642854f, 4.4444447f};

// Every normalised value an 8-bit channel can give, computed once in the same single precision.
struct NormTable {
  // Indexed by channel, then by byte value. Channel 0 runs from about -2.118 for 0 to about 2.249
  // for 255.
  std::array<std::array<float, 256>, 3> v;
  NormTable() {
    for (int c = 0; c < 3; ++c)
      for (int x = 0; x < 256; ++x) v[c][x] = (static_cast<float>(x) * 0.003921569f - kMean[c]) * kScale[c];
  }
};
const NormTable& norm_table() {
  // Built on first use with thread-safe initialisation; later calls only read it.
  static const NormTable t;
  return t;
}

// Adding 127 rounds the division to nearest. Alpha 255 returns c unchanged, alpha 0 gives 255, and
// black at alpha 128 gives 32512 / 255 = 127.
std::uint8_t over_white(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>(((255u - a) * 255u + unsigned{a} * c + 127u) / 255u);
}

void flatten_row(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
    out[0] = over_white(in[0], in[3]), out[1] = over_white(in[1], in[3]), out[2] = over_white(in[2], in[3]);
    out[3] = 255;
  }
}

// De-interleaves and normalises 1024 × 1024 opaque RGBA pixels in one pass.
std::vector<float> normalise(const std::uint8_t* rgba) {
  // Planar layout: the whole red plane, then green, then blue, matching the {1, 3, side, side}
  // shape of the input tensor.
  std::vector<float> out(3 * kPlane);
  const auto& t = norm_table().v;
  float* r = out.data();
  float* g = r + kPlane;
  float* b = g + kPlane;
  for (std::size_t i = 0; i < kPlane; ++i, rgba += 4) r[i] = t[0][rgba[0]], g[i] = t[1][rgba[1]], b[i] = t[2][rgba[2]];
  return out;
}

// The source over white, fed row by row, so no flattened copy of a large source is kept.
Result<imaging::RgbaImage> flattened_model_view(const imaging::RgbaImage& image) {
  const imaging::ResampleOptions bilinear{.kernel = imaging::ResampleKernel::Bilinear};
  auto resampler = imaging::RowResampler::make(image.width, image.height, kModelSide, kModelSide, bilinear);
  if (!resampler) return fail("input buffer error: {}", resampler.error());
  constexpr std::uint32_t kChunk = 32;
  std::vector<std::uint8_t> rows(std::size_t{image.width} * 4 * kChunk);
  const std::size_t stride = std::size_t{image.width} * 4;
  while (!resampler->done()) {
    const std::uint32_t y = resampler->next_row();
    // The resampler names the row it wants next. This check also keeps the unsigned image.height -
    // y below from wrapping around.
    if (y >= image.height) return fail("input resize failed: {}", "source rows exhausted");
    const std::uint32_t n = std::min(kChunk, image.height - y);
    for (std::uint32_t k = 0; k < n; ++k)
      flatten_row(image.pixels.data() + (y + k) * stride, rows.data() + k * stride, image.width);
    resampler->push_rows(rows.data(), stride, n);
  }
  return resampler->take();
}

// Output-to-source taps of the bilinear filter along one axis (widened when shrinking).
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> w;
  // Slots reserved per output position in w; count says how many are in use, and the rest stay
  // zero.
  std::uint32_t ksize = 0;
};

// Halving 1024 to 512 gives scale 2 and ksize 5. Output 0 has its centre at 1.0 and covers sources
// 0 to 2 with raw weights 0.75, 0.75 and 0.25, stored divided by their sum, 1.75. When enlarging,
// fs stays 1, so the filter is not narrowed below one source pixel on each side.
Taps bilinear_taps(std::uint32_t in, std::uint32_t out) {
  Taps t;
  const double scale = double(in) / out;
  const double fs = std::max(scale, 1.0);
  t.ksize = static_cast<std::uint32_t>(std::ceil(fs)) * 2 + 1;
  t.first.resize(out), t.count.resize(out), t.w.assign(std::size_t{out} * t.ksize, 0.0f);
  std::vector<double> taps(t.ksize);
  for (std::uint32_t i = 0; i < out; ++i) {
    const double centre = (i + 0.5) * scale;
    const double lo = std::clamp(std::floor(centre - fs + 0.5), 0.0, double(in - 1));
    // The clamp keeps at least one source in the window and its end within the input.
    const double hi = std::clamp(std::floor(centre + fs + 0.5), lo + 1, double(in));
    const auto x0 = static_cast<std::uint32_t>(lo);
    const auto n = std::min(static_cast<std::uint32_t>(hi) - x0, t.ksize);
    double sum = 0;
    for (std::uint32_t k = 0; k < n; ++k) sum += taps[k] = std::max(0.0, 1.0 - std::abs((x0 + k - centre + 0.5) / fs));
    // Dividing by the sum keeps a flat area at its value near the edges too, where the window is
    // cut off.
    for (std::uint32_t k = 0; k < n; ++k) t.w[std::size_t{i} * t.ksize + k] = float(sum > 0 ? taps[k] / sum : 0);
    t.first[i] = x0, t.count[i] = n;
  }
  return t;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

}  // namespace

Result<models::InferenceSession> build_session(Ort::Env& env, const std::filesystem::path& model) {
  models::SessionOptions options;
  options.memory_pattern = false;
  // With the CPU arena off, ONNX Runtime gives working memory back after use instead of keeping it
  // for the next run.
  options.cpu_provider_arena = false;
  return models::InferenceSession::from_file(env, model, options);
}

// A source with transparency is put over white first, because the model input has no alpha and the
// colours hidden under transparent pixels would otherwise show up in it. An opaque source skips
// that step, and a source already at model size skips resampling.
Result<std::vector<float>> prepare_input(const imaging::RgbaImage& image) {
  const bool exact = image.width == kModelSide && image.height == kModelSide;
  if (imaging::has_transparency(image)) {
    if (!exact) return normalise(TRY(flattened_model_view(image)).pixels.data());
    imaging::PixelBytes flat(image.pixels.size());
    for (std::uint32_t y = 0; y < kModelSide; ++y)
      flatten_row(image.pixels.data() + y * kModelSide * 4, flat.data() + y * kModelSide * 4, kModelSide);
    return normalise(flat.data());
  }
  if (exact) return normalise(image.pixels.data());
  auto view = imaging::resample(image, kModelSide, kModelSide, {.kernel = imaging::ResampleKernel::Bilinear});
  if (!view) return fail("input resize failed: {}", view.error());
  return normalise(view->pixels.data());
}

// A logit of 0 gives 0.5, then 127.5 + 0.5 = 128; the added 0.5 makes the truncating cast round to
// nearest.
std::uint8_t sigmoid_byte(float logit) {
  const float s = 1.0f / (1.0f + std::exp(-logit));
  return static_cast<std::uint8_t>(std::min(255.0f, std::min(s, 1.0f) * 255.0f + 0.5f));
}

void sigmoid_to_alpha(std::span<const float> logits, std::span<std::uint8_t> mask) {
  const std::size_t n = std::min(logits.size(), mask.size());
  for (std::size_t i = 0; i < n; ++i) mask[i] = sigmoid_byte(logits[i]);
}

// Filtering across and then down costs roughly the sum of the two tap counts per pixel rather than
// their product. Values stay in float between the passes, so rounding to a byte happens once.
Result<std::vector<std::uint8_t>> resize_mask_to_source(std::span<const std::uint8_t> mask, std::uint32_t width,
                                                        std::uint32_t height) {
  // The passes below index the full plane without further bounds checks, so a short mask has to
  // stop here.
  if (mask.size() < kPlane) return fail("alpha mask buffer error: {}", "mask shorter than 1024 × 1024");
  if (width == 0 || height == 0) return fail("alpha mask resize failed: {}", "empty target size");
  if (width == kModelSide && height == kModelSide) return std::vector<std::uint8_t>(mask.begin(), mask.begin() + kPlane);
  const Taps h = bilinear_taps(kModelSide, width);
  const Taps v = bilinear_taps(kModelSide, height);
  // Horizontal pass over the rows the vertical pass reads, then one output row at a time.
  std::vector<float> across(std::size_t{kModelSide} * width);
  for (std::uint32_t y = 0; y < kModelSide; ++y) {
    const std::uint8_t* row = mask.data() + std::size_t{y} * kModelSide;
    float* out = across.data() + std::size_t{y} * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const float* w = &h.w[std::size_t{x} * h.ksize];
      float s = 0;
      for (std::uint32_t k = 0; k < h.count[x]; ++k) s += w[k] * row[h.first[x] + k];
      out[x] = s;
    }
  }
  std::vector<std::uint8_t> out(std::size_t{width} * height);
  // Each output row blends count[y] rows of across, which holds 1024 rows whatever the target
  // height.
  for (std::uint32_t y = 0; y < height; ++y) {
    const float* w = &v.w[std::size_t{y} * v.ksize];
    std::uint8_t* dst = out.data() + std::size_t{y} * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      float s = 0;
      for (std::uint32_t k = 0; k < v.count[y]; ++k) s += w[k] * across[std::size_t{v.first[y] + k} * width + x];
      dst[x] = to_byte(s);
    }
  }
  return out;
}

imaging::RgbaImage apply_alpha_mask(const imaging::RgbaImage& image, std::span<const std::uint8_t> mask) {
  imaging::RgbaImage out;
  out.width = image.width, out.height = image.height;
  out.pixels.resize(image.pixels.size());  // zero pixels from the allocator
  // Pixels beyond the end of a short mask stay fully transparent.
  const std::size_t n = std::min(mask.size(), std::size_t{image.width} * image.height);
  const std::uint8_t* s = image.pixels.data();
  std::uint8_t* d = out.pixels.data();
  for (std::size_t i = 0; i < n; ++i, s += 4, d += 4) {
    // The mask scales the source's own alpha, so areas that were transparent remain so. Alpha 200
    // with mask 128 gives 25727 / 255 = 100.
    const auto a = static_cast<std::uint8_t>((unsigned{s[3]} * mask[i] + 127u) / 255u);
    // Skipped pixels keep zero colour as well, so no background colour remains under alpha 0.
    if (a == 0) continue;
    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = a;
  }
  return out;
}

Result<imaging::RgbaImage> run_birefnet(models::InferenceSession& session, const imaging::RgbaImage& image) {
  auto input = TRY(prepare_input(image));
  constexpr std::array<std::int64_t, 4> shape = {1, 3, kModelSide, kModelSide};
  auto tensor = models::float_tensor(input, shape);
  if (!tensor) return fail("failed creating input tensor: {}", tensor.error());
  const Ort::Value* inputs[] = {&*tensor};
  auto outputs = session.run_positional(inputs);
  if (!outputs) return fail("AI inference failed: {}", outputs.error());
  auto logits = outputs->floats(0);
  if (!logits) return fail("failed reading AI output tensor: {}", logits.error());
  const auto& dims = logits->shape;
  // A batch dimension of 0 (or any shape whose values fall short of one mask) is refused before
  // anything is read.
  if (dims.size() != 4 || dims[0] < 1 || dims[1] != 1 || dims[2] != kModelSide || dims[3] != kModelSide ||
      logits->values.size() < kPlane)
    return fail("unexpected model output shape {} (expected [1, 1, {}, {}])", models::format_shape(dims), kModelSide,
                kModelSide);
  std::vector<std::uint8_t> mask(kPlane);
  // With a batch larger than one, only the first mask is used.
  sigmoid_to_alpha(logits->values.first(kPlane), mask);
  const auto full = TRY(resize_mask_to_source(mask, image.width, image.height));
  return apply_alpha_mask(image, full);
}

}  // namespace velmora::removebg
