/*
 * Drives libimagequant through its fixed order of calls: settings, input image, quantisation,
 * dithering, remapping, and only then the palette. One quality value steers the colour limit, the
 * library's quality ceiling and the dithering strength. The resulting indices are packed when the
 * palette is small and go to the indexed PNG writer with the colour and alpha chunks. The
 * library's objects sit in unique_ptrs, so an early return frees whatever exists, in reverse order
 * of creation.
 */
#include "compress/png_quantize.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <libimagequant.h>

namespace velmora::compress {

namespace {

const char* liq_error_name(liq_error e) {
  switch (e) {
    case LIQ_OK: return "OK";
    case LIQ_QUALITY_TOO_LOW: return "quality too low";
    case LIQ_VALUE_OUT_OF_RANGE: return "value out of range";
    case LIQ_OUT_OF_MEMORY: return "out of memory";
    case LIQ_ABORTED: return "aborted";
    case LIQ_BITMAP_NOT_AVAILABLE: return "bitmap not available";
    case LIQ_BUFFER_TOO_SMALL: return "buffer too small";
    case LIQ_INVALID_POINTER: return "invalid pointer";
    case LIQ_UNSUPPORTED: return "unsupported";
  }
  return "unknown error";
}

// One overload per library type lets the three unique_ptrs share this deleter. unique_ptr does not
// call it for null, so a failed create is never followed by a destroy.
struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

}  // namespace

// The limit doubles every 20 quality points: 50 gives 16 × 2^2 = 64 and 70 gives 128. The formula
// reaches 256 at 90, where the early return takes over without a jump; below 10 it stays at 16.
int max_colors_for_quality(std::uint8_t quality) {
  if (quality >= 90) return 256;
  const double m = quality < 10 ? 0.0 : static_cast<double>(quality - 10);
  const double colors = std::round(16.0 * std::pow(2.0, m / 20.0));  // halves away from zero
  return static_cast<int>(std::clamp(colors, 16.0, 256.0));
}

// Rises with the square, so middle qualities dither lightly: 55 gives (45 / 90)² = 0.25. The cap
// matters only above 100.
float dithering_for_quality(std::uint8_t quality) {
  const float m = quality < 10 ? 0.0f : static_cast<float>(quality - 10);
  const float level = (m / 90.0f) * (m / 90.0f);
  return std::min(level, 1.0f);
}

int bit_depth_for_palette(std::size_t palette_size) {
  if (palette_size <= 2) return 1;
  if (palette_size <= 4) return 2;
  // Five colours would fit in 3 bits, but PNG has no such depth, so they take 4.
  if (palette_size <= 16) return 4;
  return 8;
}

// Each row starts on a new byte. At depth 2 the indices 1, 2, 3, 0 become 01 10 11 00, or 0x6C; a
// fifth pixel opens a second byte, whose remaining bits stay zero. The caller must supply at least
// width × height indices, as no length is checked here.
std::vector<std::uint8_t> pack_palette_indices(std::span<const std::uint8_t> indices, std::uint32_t width,
                                               std::uint32_t height, int depth) {
  const std::size_t rowbytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  const int per_byte = 8 / depth;
  const std::uint8_t mask = static_cast<std::uint8_t>((1u << depth) - 1);
  // Zero-filled because the pixels are merged in with OR.
  std::vector<std::uint8_t> packed(rowbytes * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = indices.data() + static_cast<std::size_t>(y) * width;
    std::uint8_t* row = packed.data() + y * rowbytes;
    for (std::uint32_t x = 0; x < width; ++x) {
      const int k = static_cast<int>(x % per_byte);
      row[x / per_byte] |= static_cast<std::uint8_t>((src[x] & mask) << (8 - depth * (k + 1)));
    }
  }
  return packed;
}

std::vector<std::uint8_t> palette_rgb_chunk(std::span<const PaletteEntry> entries) {
  std::vector<std::uint8_t> out;
  out.reserve(entries.size() * 3);
  for (const auto& e : entries) out.insert(out.end(), {e.r, e.g, e.b});
  return out;
}

std::vector<std::uint8_t> palette_alpha_chunk(std::span<const PaletteEntry> entries) {
  std::vector<std::uint8_t> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.a);
  return out;
}

Result<QuantizedPng> encode_png_quantized(const imaging::RgbaImage& image, std::uint8_t quality,
                                          const imaging::OptionalBytes& icc, const imaging::OptionalBytes& exif) {
  const std::uint32_t width = image.width, height = image.height;
  // The library gets only a pointer and the dimensions, so a short raster would be read past its
  // end.
  if (image.pixels.size() < image.stride() * height)
    return fail("PNG quantizer input failed: {}", "raster is smaller than its size");

  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr) return fail("PNG quantizer config failed: {}", liq_error_name(LIQ_OUT_OF_MEMORY));
  if (liq_error e = liq_set_max_colors(attr.get(), max_colors_for_quality(quality)); e != LIQ_OK)
    return fail("PNG quantizer config failed: {}", liq_error_name(e));
  // A minimum of 0 keeps the library from refusing an image as below the wanted quality.
  if (liq_error e = liq_set_quality(attr.get(), 0, quality); e != LIQ_OK)
    return fail("PNG quantizer config failed: {}", liq_error_name(e));

  // Gamma 0 selects the library's sRGB default. The library may read the pixels later, so the
  // raster must stay alive as long as input.
  std::unique_ptr<liq_image, LiqDeleter> input(
      liq_image_create_rgba(attr.get(), image.pixels.data(), static_cast<int>(width), static_cast<int>(height), 0));
  if (!input) return fail("PNG quantizer input failed: {}", liq_error_name(LIQ_INVALID_POINTER));

  liq_result* raw_result = nullptr;
  if (liq_error e = liq_image_quantize(input.get(), attr.get(), &raw_result); e != LIQ_OK)
    return fail("PNG quantization failed: {}", liq_error_name(e));
  std::unique_ptr<liq_result, LiqDeleter> result(raw_result);

  // Set on the result, so it can only follow quantisation, and it must precede the remap that
  // applies it.
  if (liq_error e = liq_set_dithering_level(result.get(), dithering_for_quality(quality)); e != LIQ_OK)
    return fail("PNG dithering config failed: {}", liq_error_name(e));

  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
  if (liq_error e = liq_write_remapped_image(result.get(), input.get(), indices.data(), indices.size()); e != LIQ_OK)
    return fail("PNG remap failed: {}", liq_error_name(e));
  // Read after the remap, which may still refine the colours. The palette belongs to result, so
  // its entries are copied.
  const liq_palette* pal = liq_get_palette(result.get());
  if (!pal || pal->count == 0) return fail("PNG quantization produced an empty palette");

  std::vector<PaletteEntry> entries(pal->count);
  for (unsigned i = 0; i < pal->count; ++i)
    entries[i] = {pal->entries[i].r, pal->entries[i].g, pal->entries[i].b, pal->entries[i].a};
  const auto plte = palette_rgb_chunk(entries);
  // PNG treats palette entries beyond the alpha chunk as opaque, so the trailing 255s are dropped:
  // alphas 0, 255, 128, 255 keep the first three, and a fully opaque palette keeps none.
  std::size_t alpha_count = entries.size();
  while (alpha_count > 0 && entries[alpha_count - 1].a == 255) --alpha_count;
  const auto trns = palette_alpha_chunk(std::span(entries).first(alpha_count));

  // Only small palettes are packed; 8-bit indices are written as they are.
  const int depth = bit_depth_for_palette(entries.size());
  // Declared outside the condition because the view passed to the PNG writer points into it.
  std::vector<std::uint8_t> packed;
  if (depth < 8) packed = pack_palette_indices(indices, width, height, depth);
  const imaging::IndexedPng indexed{width,
                                    height,
                                    depth,
                                    plte,
                                    trns,
                                    depth < 8 ? imaging::ByteView(packed) : imaging::ByteView(indices),
                                    (static_cast<std::size_t>(width) * depth + 7) / 8};
  auto bytes = imaging::encode_indexed_png_bytes(indexed, icc, exif);
  if (!bytes) return fail(std::move(bytes).error());
  return QuantizedPng{std::move(*bytes), static_cast<std::uint16_t>(entries.size())};
}

}  // namespace velmora::compress
