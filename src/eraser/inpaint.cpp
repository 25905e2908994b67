/*
 * Fills one marked region of an RGBA image by way of a fixed-size inference step. inpaint_region
 * cuts the crop out, derives a wider mask for the model and a soft blending weight from the
 * painted mask, squares and scales the data, runs the step, then scales the answer back and blends
 * it in. The image is written only in the last loop, after everything that can fail, so an error
 * leaves it as it was. run_lama is one such step: it turns packed bytes into planar floats for the
 * model and back. The functions share no state beyond their arguments.
 */
#include "eraser/inpaint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace velmora::eraser {
namespace {

constexpr std::size_t kModelValues = 3 * kModelPixels;

// Integer blend with a white background; adding 127 rounds to nearest. Black at alpha 128 gives (0
// + 32385 + 127) / 255 = 127.
std::uint8_t over_white(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>((unsigned{c} * a + 255u * (255u - a) + 127u) / 255u);
}

// Mirrors without repeating the edge pixel.
std::uint32_t reflect(std::int64_t i, std::uint32_t n) {
  // With a single pixel the fold below would swing between 1 and -1 forever, so that axis always
  // answers 0.
  if (n < 2) return 0;
  while (i < 0 || i >= n) {
    // Folds until the index lands inside, since padding can be wider than the crop and need
    // several turns. For n = 4, -2 becomes 2 and 5 becomes 8 - 2 - 5 = 1, while 9 first becomes -3
    // and then 3.
    const std::int64_t a = i < 0 ? -i : i;
    i = a < n ? a : 2 * std::int64_t{n} - 2 - a;
  }
  return static_cast<std::uint32_t>(i);
}

// Planes of `channels` bytes per pixel resampled as opaque RGBA, so alpha weighting is a no-op.
Result<std::vector<std::uint8_t>> resize_bytes(std::span<const std::uint8_t> src, unsigned channels, std::uint32_t sw,
                                               std::uint32_t sh, std::uint32_t dw, std::uint32_t dh,
                                               imaging::ResampleKernel kernel, std::string_view input_error,
                                               std::string_view resize_error) {
  if (src.size() != std::size_t{sw} * sh * channels)
    return fail("{}: {}", input_error, "buffer does not hold the source size");
  imaging::RgbaImage rgba = imaging::RgbaImage::uninitialised(sw, sh);
  for (std::size_t i = 0, n = std::size_t{sw} * sh; i < n; ++i) {
    std::uint8_t* d = &rgba.pixels[i * 4];
    const std::uint8_t* s = &src[i * channels];
    // A one-channel plane is copied into R, G and B; only the first channel is read back after
    // resampling.
    d[0] = s[0], d[1] = channels == 3 ? s[1] : s[0], d[2] = channels == 3 ? s[2] : s[0], d[3] = 255;
  }
  auto out = imaging::resample(rgba, dw, dh, {.kernel = kernel});
  if (!out) return fail("{}: {}", resize_error, out.error());
  std::vector<std::uint8_t> bytes(std::size_t{dw} * dh * channels);
  for (std::size_t i = 0, n = std::size_t{dw} * dh; i < n; ++i)
    for (unsigned c = 0; c < channels; ++c) bytes[i * channels + c] = out->pixels[i * 4 + c];
  return bytes;
}

// std::tolower needs a value in unsigned char range, hence the casts for characters that may be
// negative.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Returns the model's own spelling of the name, not the wanted one. When nothing matches, the
// position decides, and when there are too few inputs for that, the wanted name itself is used.
std::string input_name(const std::vector<std::string>& names, std::string_view wanted, std::size_t fallback) {
  for (const auto& n : names)
    if (equals_ignoring_case(n, wanted)) return n;
  if (names.size() > fallback) return names[fallback];
  return std::string(wanted);
}

// Clamps before the cast because converting an out-of-range double to a byte is undefined. NaN
// would pass through the clamp, which is why run_lama rejects non-finite values first.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

// Where the crop sits in its padded square. A 600 × 400 crop gives side 600, ox 0 and oy 100; an
// odd spare row or column ends up at the bottom or right.
struct Square {
  std::uint32_t side, ox, oy;
};

// The crop's picture mirrored out to a square and the grown mask placed on an empty square.
void pad_to_square(std::vector<std::uint8_t>& picture, std::vector<std::uint8_t>& mask, std::uint32_t cw,
                   std::uint32_t ch, const Square& sq) {
  const std::uint32_t s = sq.side;
  // The mask starts at zero and only the crop's rows are copied in, so the mirrored border counts
  // as known picture and is never marked for filling.
  std::vector<std::uint8_t> pic(std::size_t{s} * s * 3), msk(std::size_t{s} * s, 0);
  for (std::uint32_t y = 0; y < s; ++y) {
    // With ch = 400 and oy = 100, square row 0 maps to -100 and reads crop row 100, while row 500
    // maps to 400 and reads row 398.
    const std::uint32_t sy = reflect(std::int64_t{y} - sq.oy, ch);
    for (std::uint32_t x = 0; x < s; ++x) {
      const std::uint32_t sx = reflect(std::int64_t{x} - sq.ox, cw);
      std::copy_n(&picture[(std::size_t{sy} * cw + sx) * 3], 3, &pic[(std::size_t{y} * s + x) * 3]);
    }
  }
  for (std::uint32_t y = 0; y < ch; ++y)
    std::copy_n(&mask[std::size_t{y} * cw], cw, &msk[std::size_t{y + sq.oy} * s + sq.ox]);
  // From here on the caller's two buffers are s wide, no longer cw.
  picture.swap(pic), mask.swap(msk);
}

}  // namespace

// Spreads each nonzero byte to a square of 2r + 1 pixels a side, cut off at the image edges; the
// output holds only 0 and 255. With r = 1 a lone marked pixel becomes a 3 × 3 block. The running
// count keeps the cost per pixel the same for any r.
std::vector<std::uint8_t> dilate_mask(std::span<const std::uint8_t> mask, std::uint32_t w, std::uint32_t h,
                                      std::uint32_t r) {
  if (w == 0 || h == 0) return {mask.begin(), mask.end()};
  // A running count of nonzero bytes in the window, along rows, then along columns.
  auto pass = [r](std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, std::uint32_t n,
                  std::uint32_t lines, std::size_t step, std::size_t line_step) {
    for (std::uint32_t l = 0; l < lines; ++l) {
      const std::size_t base = l * line_step;
      std::int64_t count = 0;
      for (std::uint32_t i = 0; i <= std::min<std::uint64_t>(r, n - 1); ++i) count += in[base + i * step] != 0;
      for (std::uint32_t i = 0; i < n; ++i) {
        out[base + i * step] = count > 0 ? 255 : 0;
        // Moves the window on to i + 1: the pixel at i - r leaves and the one at i + r + 1 enters,
        // each only if it lies on the line. The 64-bit sum keeps a large r from wrapping.
        if (i >= r) count -= in[base + (i - r) * step] != 0;
        if (std::uint64_t{i} + r + 1 < n) count += in[base + (i + r + 1) * step] != 0;
      }
    }
  };
  std::vector<std::uint8_t> across(mask.size()), out(mask.size());
  // Rows step by 1 and columns by w. The second pass reads the first one's output, which is what
  // makes the window square.
  pass(mask, across, w, h, 1, w);
  pass(across, out, h, w, w, 1);
  return out;
}

// Mean over a square window, done as two one-dimensional passes. Edge values repeat outwards, so
// the divisor is 2r + 1 everywhere: with r = 1 the row 0, 0, 1, 1 becomes 0, 1/3, 2/3, 1. The sum
// is carried along in floats, so results can stray slightly from the exact mean.
std::vector<float> box_blur(std::span<const float> p, std::uint32_t w, std::uint32_t h, std::uint32_t r) {
  if (w == 0 || h == 0) return {p.begin(), p.end()};
  const float k = 1.0f / static_cast<float>(2 * r + 1);
  auto pass = [&](std::span<const float> in, std::vector<float>& out, std::uint32_t n, std::uint32_t lines,
                  std::size_t step, std::size_t line_step) {
    auto at = [&](std::size_t base, std::int64_t i) {
      return in[base + std::size_t(std::clamp<std::int64_t>(i, 0, n - 1)) * step];
    };
    for (std::uint32_t l = 0; l < lines; ++l) {
      const std::size_t base = l * line_step;
      float sum = 0;
      for (std::int64_t d = -std::int64_t{r}; d <= std::int64_t{r}; ++d) sum += at(base, d);
      for (std::uint32_t i = 0; i < n; ++i) {
        out[base + i * step] = k * sum;
        sum += at(base, std::int64_t{i} + r + 1) - at(base, std::int64_t{i} - r);
      }
    }
  };
  std::vector<float> across(p.size()), out(p.size());
  pass(p, across, w, h, 1, w);
  pass(across, out, h, w, w, 1);
  return out;
}

Result<std::vector<std::uint8_t>> resize_rgb(std::span<const std::uint8_t> rgb, std::uint32_t sw, std::uint32_t sh,
                                             std::uint32_t dw, std::uint32_t dh, imaging::ResampleKernel kernel) {
  // Equal sizes return the bytes unchanged, so a 512-pixel square loses nothing to resampling on
  // its way to or from the model.
  if (sw == dw && sh == dh) return std::vector<std::uint8_t>(rgb.begin(), rgb.end());
  return resize_bytes(rgb, 3, sw, sh, dw, dh, kernel, "RGB resize input error", "RGB resize failed");
}

// The crop must be non-empty and lie inside the image, and the mask must have one byte per image
// pixel, because both are indexed directly.
Status inpaint_region(imaging::RgbaImage& working, std::span<const std::uint8_t> mask, const EraseRegion& region,
                      const InferenceStep& infer) {
  const auto [x0, y0, cw, ch] = region.crop;
  const std::uint32_t s = std::max(cw, ch);
  // g is how far the mask grows and f the feather radius, both scaled with the crop: side 512
  // gives 4 and 5, side 1024 reaches the caps 8 and 10, and small crops keep at least 3.
  const std::uint32_t g = std::min(std::max(s / 128, 3u), 8u);
  const std::uint32_t f = std::min(std::max(s / 96, 3u), 10u);
  const std::uint32_t W = working.width;
  std::vector<std::uint8_t> picture(std::size_t{cw} * ch * 3), crop_mask(std::size_t{cw} * ch);
  for (std::uint32_t y = 0; y < ch; ++y)
    for (std::uint32_t x = 0; x < cw; ++x) {
      const std::size_t src = std::size_t{y0 + y} * W + x0 + x, dst = std::size_t{y} * cw + x;
      const std::uint8_t* p = &working.pixels[src * 4];
      for (int c = 0; c < 3; ++c) picture[dst * 3 + c] = p[3] == 255 ? p[c] : over_white(p[c], p[3]);
      crop_mask[dst] = mask[src];
    }
  // The model fills g + f pixels around the marks, so the blend near them draws on newly made
  // content rather than on remains of the object's edge.
  auto model_mask = dilate_mask(crop_mask, cw, ch, g + f);
  const auto grown = dilate_mask(crop_mask, cw, ch, g);
  std::vector<float> weight(grown.size());
  for (std::size_t i = 0; i < grown.size(); ++i) weight[i] = grown[i] ? 1.0f : 0.0f;
  // Blurring twice gives a smoother ramp than one box and reaches 2f beyond the grown mask: 4 + 10
  // = 14 pixels for side 512.
  weight = box_blur(box_blur(weight, cw, ch, f), cw, ch, f);
  // The blur also lowers weights inside thin marks, so painted pixels are set back to 1 to be
  // replaced completely.
  for (std::size_t i = 0; i < weight.size(); ++i) weight[i] = crop_mask[i] ? 1.0f : std::clamp(weight[i], 0.0f, 1.0f);

  const Square sq{s, (s - cw) / 2, (s - ch) / 2};
  // A square crop already has side s and zero offsets, so the indexing below holds with or without
  // padding. The weight stays in crop coordinates either way.
  if (cw != ch) pad_to_square(picture, model_mask, cw, ch, sq);
  const auto model_picture = TRY(resize_rgb(picture, s, s, kModelSide, kModelSide, imaging::ResampleKernel::Bilinear));
  std::vector<std::uint8_t> model_fill;
  if (s == kModelSide) {
    model_fill = std::move(model_mask);
  } else {
    model_fill = TRY(resize_bytes(model_mask, 1, s, s, kModelSide, kModelSide, imaging::ResampleKernel::Bilinear,
                                  "mask resize input error", "mask resize failed"));
    // Bilinear scaling leaves grey edges, and the mask has to be two-valued again. The low
    // threshold, about a quarter, helps thin marks survive shrinking: 64 fills, 63 does not.
    for (auto& b : model_fill) b = b > 63 ? 255 : 0;
  }
  const auto answer = TRY(infer(model_picture, model_fill));
  const auto back = TRY(resize_rgb(answer, kModelSide, kModelSide, s, s, imaging::ResampleKernel::CatmullRom));
  for (std::uint32_t y = 0; y < ch; ++y)
    for (std::uint32_t x = 0; x < cw; ++x) {
      const float w = weight[std::size_t{y} * cw + x];
      if (w <= 0) continue;
      // The answer covers the whole square, so the padding offsets are added here but not for the
      // weight or the image.
      const std::uint8_t* n = &back[(std::size_t{y + sq.oy} * s + x + sq.ox) * 3];
      std::uint8_t* p = &working.pixels[(std::size_t{y0 + y} * W + x0 + x) * 4];
      // Blends with the image's own colour, not the version flattened on white: w = 0.5 with 200
      // over 100 gives 150. Alpha is left alone.
      for (int c = 0; c < 3; ++c) p[c] = w >= 0.999f ? n[c] : to_byte(double(w) * n[c] + (1.0 - double(w)) * p[c]);
    }
  return {};
}

// The caller must pass exactly one 512 × 512 packed picture and its mask.
Result<std::vector<std::uint8_t>> run_lama(models::InferenceSession& session, std::span<const std::uint8_t> picture,
                                           std::span<const std::uint8_t> mask) {
  std::vector<float> image(kModelValues), fill(kModelPixels);
  for (std::size_t i = 0; i < kModelPixels; ++i) {
    if (mask[i] != 0) {
      fill[i] = 1.0f;
      continue;  // masked pixels stay blank in every plane
    }
    // Packed to planar, scaled to 0..1: the green byte of pixel i lands at kModelPixels + i.
    for (std::size_t c = 0; c < 3; ++c) image[c * kModelPixels + i] = float(picture[3 * i + c]) * 0.003921569f;
  }
  const auto& names = session.input_names();
  const std::string image_name = input_name(names, "image", 0);
  const std::string mask_name = input_name(names, "mask", 1);
  constexpr std::array<std::int64_t, 4> image_shape = {1, 3, kModelSide, kModelSide};
  constexpr std::array<std::int64_t, 4> mask_shape = {1, 1, kModelSide, kModelSide};
  auto image_tensor = models::float_tensor(image, image_shape);
  if (!image_tensor) return fail("failed creating LaMa image tensor: {}", image_tensor.error());
  auto mask_tensor = models::float_tensor(fill, mask_shape);
  if (!mask_tensor) return fail("failed creating LaMa mask tensor: {}", mask_tensor.error());
  // These entries point at the tensors, which must stay alive until the run returns.
  const models::NamedInput inputs[] = {{image_name, &*image_tensor}, {mask_name, &*mask_tensor}};
  auto outputs = session.run(inputs);
  if (!outputs) return fail("LaMa inference failed: {}", outputs.error());
  auto out = outputs->floats(0);
  if (!out) return fail("failed extracting LaMa output tensor: {}", out.error());
  const auto& dims = out->shape;
  if (dims.size() != 4 || dims[1] != 3 || dims[2] != kModelSide || dims[3] != kModelSide)
    return fail("unexpected LaMa output shape: {}", models::format_shape(dims));
  if (out->values.size() < kModelValues)
    return fail("unexpected LaMa output length {} (expected {})", out->values.size(), kModelValues);
  const auto values = out->values.first(kModelValues);
  // The peak of the whole answer picks the scale. A peak of 1.02 still counts as 0..1 and clamps
  // to 255, while 240 is taken as a byte value.
  float largest = 0;
  for (const float v : values) {
    if (!std::isfinite(v)) return fail("LaMa output contains non-finite values");
    largest = std::max(largest, v);
  }
  // The model may answer in 0..1 or in 0..255.
  const float scale = largest <= 1.5f ? 255.0f : 1.0f;
  std::vector<std::uint8_t> rgb(kModelValues);
  for (std::size_t i = 0; i < kModelPixels; ++i)
    for (std::size_t c = 0; c < 3; ++c) rgb[3 * i + c] = to_byte(std::max(0.0f, values[c * kModelPixels + i] * scale));
  return rgb;
}

}  // namespace velmora::eraser
