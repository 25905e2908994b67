/*
 * Enlarges an image by running padded pieces through a neural model and pasting the centre of each
 * into one RGBA output. upscale_with_session drives the work: it checks the size, extracts the
 * colours, plans the tiles, then infers and pastes them one at a time. All tiles read the same
 * colour buffer, so hidden colours are filled once, before the first inference. Alpha comes last
 * because pasting a tile sets its pixels opaque.
 */
#include "upscale/tiles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/alpha.h"
#include "upscale/lanczos.h"

namespace velmora::upscale {
namespace {

constexpr float kInv255 = 1.0f / 255.0f;
constexpr int kFillPasses = 4;

// One ring of the fill: every unknown pixel with known 3 × 3 neighbours (as the pass began)
// takes their mean. Answers whether it filled any.
bool fill_pass(std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& known, std::uint32_t w, std::uint32_t h) {
  // The pass reads from these copies and writes to the originals. Reading its own results would
  // let one colour run along a whole row in a single pass and make the fill depend on scan
  // direction.
  const std::vector<std::uint8_t> rgb0 = rgb;
  const std::vector<std::uint8_t> known0 = known;
  bool filled = false;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = std::size_t{y} * w + x;
      if (known0[i]) continue;
      std::array<unsigned, 3> sum{};
      unsigned count = 0;
      // The tests for 0 come before the subtraction because unsigned y - 1 would wrap at the top
      // row, and likewise x - 1 at the left column.
      for (std::uint32_t yy = y == 0 ? 0 : y - 1; yy <= std::min(y + 1, h - 1); ++yy)
        for (std::uint32_t xx = x == 0 ? 0 : x - 1; xx <= std::min(x + 1, w - 1); ++xx) {
          const std::size_t j = std::size_t{yy} * w + xx;
          if (!known0[j]) continue;
          ++count;
          for (int c = 0; c < 3; ++c) sum[c] += rgb0[j * 3 + c];
        }
      if (count == 0) continue;
      // Integer division rounds down: neighbours of 10 and 11 give 21 / 2 = 10.
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<std::uint8_t>(sum[c] / count);
      known[i] = 1;
      filled = true;
    }
  return filled;
}

}  // namespace

std::vector<TileSpec> plan_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t tile, std::uint32_t overlap) {
  // An image that fits in one tile gets no padding, since there is nothing beyond its edges to use
  // as context.
  if (width <= tile && height <= tile) return {TileSpec{0, 0, width, height, 0, 0, width, height}};
  // Division rounding up: 600 × 300 with tile 256 gives 3 columns and 2 rows, the last column
  // covering only 512 to 600. `tile` must not be 0.
  const std::uint32_t cols = (width + tile - 1) / tile;
  const std::uint32_t rows = (height + tile - 1) / tile;
  std::vector<TileSpec> tiles;
  tiles.reserve(std::size_t{cols} * rows);
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < cols; ++c) {
      TileSpec t;
      t.x0 = c * tile, t.x1 = std::min(t.x0 + tile, width);
      t.y0 = r * tile, t.y1 = std::min(t.y0 + tile, height);
      // Compared before subtracting, because the unsigned difference would wrap. With tile 256 and
      // overlap 16, the second column of a 600-wide image has core 256 to 512 and padded range 240
      // to 528.
      t.px0 = t.x0 < overlap ? 0 : t.x0 - overlap;
      t.py0 = t.y0 < overlap ? 0 : t.y0 - overlap;
      t.px1 = std::min(t.x1 + overlap, width);
      t.py1 = std::min(t.y1 + overlap, height);
      tiles.push_back(t);
    }
  return tiles;
}

std::vector<std::uint8_t> extract_rgb(const imaging::RgbaImage& image, bool fill_transparent) {
  const std::size_t n = std::size_t{image.width} * image.height;
  std::vector<std::uint8_t> rgb(n * 3);
  std::vector<std::uint8_t> known(fill_transparent ? n : 0);
  const std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    rgb[i * 3] = p[0], rgb[i * 3 + 1] = p[1], rgb[i * 3 + 2] = p[2];
    // Any alpha above 0 counts as known, so even a barely visible pixel keeps its own colour and
    // lends it to its neighbours.
    if (fill_transparent) known[i] = p[3] != 0;
  }
  if (!fill_transparent || n == 0) return rgb;
  if (std::all_of(known.begin(), known.end(), [](std::uint8_t k) { return k != 0; })) return rgb;
  // Stops early once a pass fills nothing, either because all pixels are known or because none is,
  // as in a fully transparent image. Pixels beyond the last ring keep their stored colour.
  for (int pass = 0; pass < kFillPasses; ++pass)
    if (!fill_pass(rgb, known, image.width, image.height)) break;
  return rgb;
}

std::uint8_t output_byte(float value) {
  // NaN would pass through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  // Adding 0.5 turns the truncating cast into rounding: 0.5 becomes 127.5 + 0.5 = 128, and 1.0
  // becomes 255.5, which truncates to 255.
  const float scaled = std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f;
  return static_cast<std::uint8_t>(std::min(static_cast<unsigned>(scaled), 255u));
}

Result<std::vector<std::uint8_t>> infer_tile_rgb(models::InferenceSession& session,
                                                 const std::vector<std::uint8_t>& rgb, std::uint32_t image_width,
                                                 std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  const std::size_t plane = std::size_t{w} * h;
  // The model takes separate planes, all red values, then all green, then all blue, whereas `rgb`
  // interleaves them.
  std::vector<float> input(3 * plane, 0.0f);
  for (std::uint32_t j = 0; j < h; ++j) {
    // Rows step by the width of the whole image, not of the tile, because the rectangle is read in
    // place from the shared buffer.
    const std::uint8_t* src = rgb.data() + ((std::size_t{y} + j) * image_width + x) * 3;
    for (std::uint32_t i = 0; i < w; ++i, src += 3) {
      const std::size_t k = std::size_t{j} * w + i;
      input[k] = src[0] * kInv255, input[plane + k] = src[1] * kInv255, input[2 * plane + k] = src[2] * kInv255;
    }
  }
  const std::array<std::int64_t, 4> shape = {1, 3, h, w};
  auto tensor = models::float_tensor(input, shape);
  if (!tensor) return fail("failed creating input tensor: {}", tensor.error());
  const Ort::Value* inputs[] = {&*tensor};
  auto outputs = session.run_positional(inputs);
  if (!outputs) return fail("AI inference failed: {}", outputs.error());
  auto result = outputs->floats(0);
  if (!result) return fail("failed reading AI output tensor: {}", result.error());
  // An inner tile of 288 × 288 pixels, a 256 core with 16 on each side, must come back as 1152 ×
  // 1152. A model of another scale is refused by the check below, before its values are read as
  // pixels.
  const std::int64_t oh = std::int64_t{h} * kModelScale, ow = std::int64_t{w} * kModelScale;
  const std::size_t out_plane = std::size_t(oh * ow);
  const auto& dims = result->shape;
  // A shape whose values fall short of three planes (an empty batch) is refused as well.
  if (dims.size() != 4 || dims[1] != 3 || dims[2] != oh || dims[3] != ow || result->values.size() < 3 * out_plane)
    return fail("unexpected model output shape {} (expected [1, 3, {}, {}])", models::format_shape(dims), oh, ow);
  const float* v = result->values.data();
  std::vector<std::uint8_t> out(3 * out_plane);
  for (std::size_t k = 0; k < out_plane; ++k) {
    out[3 * k] = output_byte(v[k]);
    out[3 * k + 1] = output_byte(v[out_plane + k]);
    out[3 * k + 2] = output_byte(v[2 * out_plane + k]);
  }
  return out;
}

Result<std::vector<std::uint8_t>> downsample_rgb_half(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                                      std::uint32_t height) {
  if (rgb.size() != std::size_t{width} * height * 3)
    return fail("tile buffer error: {}", "buffer does not match the tile size");
  // Tile sides arrive here as multiples of kModelScale, so halving them loses no row or column.
  std::vector<std::uint8_t> out(std::size_t{width / 2} * (height / 2) * 3);
  if (auto ok = lanczos3_resample({rgb.data(), width, height, 3}, width / 2, height / 2, out.data(), 3); !ok)
    return fail("tile downsample failed: {}", ok.error());
  return out;
}

Status upscale_alpha_plane(const imaging::RgbaImage& image, imaging::RgbaImage& out) {
  const std::size_t n = std::size_t{image.width} * image.height;
  if (image.pixels.size() < n * 4 || out.pixels.size() < std::size_t{out.width} * out.height * 4)
    return fail("alpha buffer error: {}", "buffer does not match the image size");
  std::vector<std::uint8_t> alpha(n);
  for (std::size_t i = 0; i < n; ++i) alpha[i] = image.pixels[i * 4 + 3];
  // Starting at byte 3 and stepping by 4 reaches only the alpha bytes and leaves the pasted
  // colours alone.
  if (auto ok = lanczos3_resample({alpha.data(), image.width, image.height, 1}, out.width, out.height,
                                  out.pixels.data() + 3, 4);
      !ok)
    return fail("alpha resize failed: {}", ok.error());
  return {};
}

Result<OutputSize> output_size(std::uint32_t width, std::uint32_t height, UpscaleScale scale,
                               std::string_view limit_text) {
  const std::uint64_t f = factor_of(scale);
  // `f` is 64-bit, so neither product wraps. Once both sides are known to fit in 32 bits, their
  // product below fits in 64.
  const std::uint64_t w = width * f, h = height * f;
  if (w > UINT32_MAX) return fail("upscaled width overflow");
  if (h > UINT32_MAX) return fail("upscaled height overflow");
  // 2600 × 2600 at 4x would be 10400 × 10400, about 108 million pixels, and is refused; at 2x it
  // is about 27 million and passes. `limit_text` receives width, height and the limit in millions,
  // in that order.
  if (w * h > kOutputPixelLimit)
    return fail(fmt::format(fmt::runtime(limit_text), w, h, kOutputPixelLimit / 1'000'000));
  return OutputSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

Cancellable<imaging::RgbaImage> upscale_with_session(models::InferenceSession& session, const imaging::RgbaImage& image,
                                                     UpscaleScale scale, const CancelFlag& cancel,
                                                     const TileProgress& on_progress) {
  if (image.width == 0 || image.height == 0) return fail("invalid image dimensions ({}x{})", image.width, image.height);
  const auto size = TRY(output_size(image.width, image.height, scale, kSafetyLimitText));
  const bool has_alpha = imaging::has_transparency(image);
  const auto rgb = extract_rgb(image, has_alpha);
  const auto tiles = plan_tiles(image.width, image.height, kTileSize, kTileOverlap);
  // The pixels start with no defined value. That works because the cores cover the image without
  // gaps, so each output pixel is written by the time the loop ends.
  auto out = imaging::RgbaImage::uninitialised(size.width, size.height);
  const unsigned shift = scale == UpscaleScale::X2 ? 1 : 2;
  if (on_progress) on_progress(0, tiles.size());
  for (std::size_t n = 0; n < tiles.size(); ++n) {
    // Checked between tiles, so an inference already running finishes first; the partly filled
    // output is then dropped.
    if (is_cancelled(cancel)) return stopped();
    const TileSpec& t = tiles[n];
    const std::uint32_t pw = t.px1 - t.px0, ph = t.py1 - t.py0;
    auto tile = TRY(infer_tile_rgb(session, rgb, image.width, t.px0, t.py0, pw, ph));
    // Row length of the padded tile in pixels, needed to step through it; it must be halved
    // together with the tile.
    std::uint32_t tile_w = pw * kModelScale;
    if (shift == 1) {
      tile = TRY(downsample_rgb_half(tile, pw * kModelScale, ph * kModelScale));
      tile_w /= 2;
    }
    // The core only: the overlap was context for the model and is discarded.
    const std::uint32_t cols = (t.x1 - t.x0) << shift, rows = (t.y1 - t.y0) << shift;
    // Distance from the padded corner to the core, in output pixels. For a core at 256 padded from
    // 240, 4x gives dx = 16 << 2 = 64 and a destination column of 1024; a tile at the left edge
    // has dx 0.
    const std::uint32_t dx = (t.x0 - t.px0) << shift, dy = (t.y0 - t.py0) << shift;
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint8_t* s = tile.data() + ((std::size_t{dy} + r) * tile_w + dx) * 3;
      std::uint8_t* d = out.pixels.data() + ((std::size_t{t.y0 << shift} + r) * size.width + (t.x0 << shift)) * 4;
      for (std::uint32_t c = 0; c < cols; ++c, s += 3, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    }
    if (on_progress) on_progress(n + 1, tiles.size());
  }
  // Has to follow the loop, which writes 255 into every alpha byte. An opaque image keeps those
  // values and skips the resampling.
  if (has_alpha) TRY(upscale_alpha_plane(image, out));
  return out;
}

}  // namespace velmora::upscale
