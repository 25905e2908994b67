#include "compress/png_quantize.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cmath>
#include <memory>

#include <libimagequant.h>
#include <png.h>

#include <fmt/format.h>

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

struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// libpng reports failures by longjmp; the message travels back through this.
struct PngWriteState {
  std::vector<std::uint8_t>* out;
  char message[256];
};

void on_png_error(png_structp png, png_const_charp msg) {
  auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", msg ? msg : "unknown error");
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}
void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  state->out->insert(state->out->end(), data, data + length);
}
void on_png_flush(png_structp) {}

struct IndexedPng {
  std::uint32_t width, height;
  int depth;
  std::span<const std::uint8_t> plte, trns, icc, exif;
  std::span<const std::uint8_t> rows;  // packed rows, each rowbytes long
  std::size_t rowbytes;
};

enum class Stage { Header, Exif, Data };

// Writes the chunks in the order IHDR, iCCP, PLTE, tRNS, eXIf, IDAT, IEND. No objects with
// destructors live in this frame: libpng may longjmp out of any call.
bool write_indexed_png(const IndexedPng& in, PngWriteState& state, Stage& stage) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
  if (!png) {
    std::snprintf(state.message, sizeof state.message, "cannot create PNG writer");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state.message, sizeof state.message, "cannot create PNG info");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &state, on_png_write, on_png_flush);
  // A profile libpng finds questionable is dropped with a warning rather than failing the file.
  png_set_benign_errors(png, 1);
  png_set_IHDR(png, info, in.width, in.height, in.depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!in.icc.empty())
    png_set_iCCP(png, info, "_", PNG_COMPRESSION_TYPE_BASE, in.icc.data(), static_cast<png_uint_32>(in.icc.size()));
  png_color palette[256];
  const int colors = static_cast<int>(in.plte.size() / 3);
  for (int i = 0; i < colors; ++i) palette[i] = {in.plte[i * 3], in.plte[i * 3 + 1], in.plte[i * 3 + 2]};
  png_set_PLTE(png, info, palette, colors);
  if (!in.trns.empty())
    png_set_tRNS(png, info, in.trns.data(), static_cast<int>(in.trns.size()), nullptr);
  stage = Stage::Header;
  png_write_info(png, info);
  if (!in.exif.empty()) {
    stage = Stage::Exif;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("eXIf"), in.exif.data(), in.exif.size());
  }
  stage = Stage::Data;
  for (std::uint32_t y = 0; y < in.height; ++y)
    png_write_row(png, in.rows.data() + static_cast<std::size_t>(y) * in.rowbytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

int max_colors_for_quality(std::uint8_t quality) {
  if (quality >= 90) return 256;
  const double m = quality < 10 ? 0.0 : static_cast<double>(quality - 10);
  const double colors = std::round(16.0 * std::pow(2.0, m / 20.0));  // halves away from zero
  return static_cast<int>(std::clamp(colors, 16.0, 256.0));
}

float dithering_for_quality(std::uint8_t quality) {
  const float m = quality < 10 ? 0.0f : static_cast<float>(quality - 10);
  const float level = (m / 90.0f) * (m / 90.0f);
  return std::min(level, 1.0f);
}

int bit_depth_for_palette(std::size_t palette_size) {
  if (palette_size <= 2) return 1;
  if (palette_size <= 4) return 2;
  if (palette_size <= 16) return 4;
  return 8;
}

std::vector<std::uint8_t> pack_palette_indices(std::span<const std::uint8_t> indices, std::uint32_t width,
                                               std::uint32_t height, int depth) {
  const std::size_t rowbytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  const int per_byte = 8 / depth;
  const std::uint8_t mask = static_cast<std::uint8_t>((1u << depth) - 1);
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

std::string png_encode_error(std::string_view message) { return fmt::format("PNG encode failed: {}", message); }
std::string png_exif_error(std::string_view message) { return fmt::format("PNG EXIF write failed: {}", message); }

Result<QuantizedPng> encode_png_quantized(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                          std::uint32_t height, std::uint8_t quality,
                                          std::span<const std::uint8_t> icc, std::span<const std::uint8_t> exif) {
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr) return fail("PNG quantizer config failed: {}", liq_error_name(LIQ_OUT_OF_MEMORY));
  if (liq_error e = liq_set_max_colors(attr.get(), max_colors_for_quality(quality)); e != LIQ_OK)
    return fail("PNG quantizer config failed: {}", liq_error_name(e));
  if (liq_error e = liq_set_quality(attr.get(), 0, quality); e != LIQ_OK)
    return fail("PNG quantizer config failed: {}", liq_error_name(e));

  std::unique_ptr<liq_image, LiqDeleter> image(
      liq_image_create_rgba(attr.get(), rgba.data(), static_cast<int>(width), static_cast<int>(height), 0));
  if (!image) return fail("PNG quantizer input failed: {}", liq_error_name(LIQ_INVALID_POINTER));

  liq_result* raw_result = nullptr;
  if (liq_error e = liq_image_quantize(image.get(), attr.get(), &raw_result); e != LIQ_OK)
    return fail("PNG quantization failed: {}", liq_error_name(e));
  std::unique_ptr<liq_result, LiqDeleter> result(raw_result);

  if (liq_error e = liq_set_dithering_level(result.get(), dithering_for_quality(quality)); e != LIQ_OK)
    return fail("PNG dithering config failed: {}", liq_error_name(e));

  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
  if (liq_error e = liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()); e != LIQ_OK)
    return fail("PNG remap failed: {}", liq_error_name(e));
  const liq_palette* pal = liq_get_palette(result.get());
  if (!pal || pal->count == 0) return fail("PNG quantization produced an empty palette");

  std::vector<PaletteEntry> entries(pal->count);
  for (unsigned i = 0; i < pal->count; ++i) entries[i] = {pal->entries[i].r, pal->entries[i].g, pal->entries[i].b, pal->entries[i].a};
  const auto plte = palette_rgb_chunk(entries);
  std::size_t alpha_count = entries.size();
  while (alpha_count > 0 && entries[alpha_count - 1].a == 255) --alpha_count;
  const auto trns = palette_alpha_chunk(std::span(entries).first(alpha_count));

  const int depth = bit_depth_for_palette(entries.size());
  std::vector<std::uint8_t> packed;
  std::span<const std::uint8_t> rows = indices;
  std::size_t rowbytes = width;
  if (depth < 8) {
    packed = pack_palette_indices(indices, width, height, depth);
    rows = packed;
    rowbytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
  }

  QuantizedPng out;
  out.palette_size = static_cast<std::uint16_t>(entries.size());
  PngWriteState state{&out.bytes, {}};
  Stage stage = Stage::Header;
  const IndexedPng in{width, height, depth, plte, trns, icc, exif, rows, rowbytes};
  if (!write_indexed_png(in, state, stage))
    return fail(stage == Stage::Exif ? png_exif_error(state.message) : png_encode_error(state.message));
  return out;
}

}  // namespace velmora::compress
