#include "imaging/decode/hevc_plugin.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <libde265/de265.h>

#include "imaging/decode/heif_library.h"

namespace velmora::imaging::decode {
namespace {

#define VELMORA_DE265_FUNCTIONS(X)                \
  X(de265_new_decoder)                            \
  X(de265_free_decoder)                           \
  X(de265_push_NAL)                               \
  X(de265_flush_data)                             \
  X(de265_decode)                                 \
  X(de265_get_next_picture)                       \
  X(de265_release_next_picture)                   \
  X(de265_get_chroma_format)                      \
  X(de265_get_image_width)                        \
  X(de265_get_image_height)                       \
  X(de265_get_bits_per_pixel)                     \
  X(de265_get_image_plane)                        \
  X(de265_get_image_plane_user_data)              \
  X(de265_set_image_plane)                        \
  X(de265_get_default_image_allocation_functions) \
  X(de265_get_warning)

struct De265 {
  bool loaded = false;
  VELMORA_DE265_FUNCTIONS(VELMORA_LIBRARY_FUNCTION)
};

const De265& de265() {
  static const De265 library = VELMORA_OPEN_LIBRARY(De265, "libde265.so.0", VELMORA_DE265_FUNCTIONS);
  return library;
}

heif_error ok() { return {heif_error_Ok, heif_suberror_Unspecified, "Success"}; }
heif_error decoder_error(heif_suberror_code code, const char* text) {
  return {heif_error_Decoder_plugin_error, code, text};
}

// Picture memory starts as a mark: the same 8×8 noise bytes over and over. libde265 writes every
// block it decodes whole, so a block of a picture that still holds the mark was never decoded (a
// decoded block equal to 64 noise bytes does not occur).
struct Mark {
  std::uint8_t rows[8][16];  // each row twice, for blocks of two-byte samples
};
constexpr Mark make_mark() {
  Mark m{};
  std::uint32_t state = 0x2545f491u;
  for (auto& row : m.rows)
    for (int x = 0; x < 8; ++x) {
      state = state * 1664525u + 1013904223u;
      row[x] = row[x + 8] = static_cast<std::uint8_t>(state >> 24);
    }
  return m;
}
constexpr Mark mark = make_mark();

// `stride` is a multiple of 8 bytes: a row's byte x holds the mark's byte x % 8.
void fill_with_mark(std::uint8_t* plane, std::size_t stride, std::size_t bytes) {
  const std::size_t band = std::min(bytes, stride * 8);
  for (std::size_t i = 0; i < band; ++i) plane[i] = mark.rows[i / stride % 8][i % 8];
  for (std::size_t at = band; at < bytes; at += band) std::memcpy(plane + at, plane, std::min(band, bytes - at));
}

// Planes sized as libde265's own allocation sizes them, with room past the end for its vector
// code's overreads, and marked.
int get_marked_buffer(de265_decoder_context*, de265_image_spec* spec, de265_image* img, void*) {
  // Rows start on multiples of 16 bytes at least, so each starts the mark afresh.
  const int w = spec->width, h = spec->height, align = (std::max(spec->alignment, 16) + 15) / 16 * 16;
  int cw = 0, ch = 0;
  switch (spec->format) {
    case de265_image_format_mono8: break;
    case de265_image_format_YUV420P8: cw = (w + 1) / 2, ch = (h + 1) / 2; break;
    case de265_image_format_YUV422P8: cw = (w + 1) / 2, ch = h; break;
    case de265_image_format_YUV444P8: cw = w, ch = h; break;
  }
  const int widths[3] = {w, cw, cw}, heights[3] = {h, ch, ch};
  void* planes[3] = {nullptr, nullptr, nullptr};
  std::size_t strides[3] = {0, 0, 0};
  // Every plane is had before any is handed over: a plane the picture holds is freed by its
  // release, so freeing it here too on a later failure would free it twice.
  for (int c = 0; c < 3; ++c) {
    if (widths[c] <= 0 || heights[c] <= 0) continue;
    // The bit depth is set on the picture before its planes are asked for.
    const std::size_t sample_bytes = de265().de265_get_bits_per_pixel(img, c) > 8 ? 2 : 1;
    strides[c] = (std::size_t(widths[c]) + align - 1) / align * align * sample_bytes;
    const std::size_t bytes = (strides[c] * std::size_t(heights[c]) + 64 + 63) / 64 * 64;
    planes[c] = std::aligned_alloc(64, bytes);
    if (!planes[c]) {
      for (void* p : planes) std::free(p);
      return 0;
    }
    fill_with_mark(static_cast<std::uint8_t*>(planes[c]), strides[c], bytes);
  }
  // libde265 takes the stride in bytes.
  for (int c = 0; c < 3; ++c)
    if (planes[c]) de265().de265_set_image_plane(img, c, planes[c], static_cast<int>(strides[c]), planes[c]);
  return 1;
}

// Whether a luma block of the picture, on the 8-sample grid of its plane and inside what it
// shows, still holds the mark. A slice that ends early leaves the rest of the picture so, and
// libde265 says nothing of it.
bool has_undecoded_block(const de265_image* picture) {
  int stride = 0;
  const std::uint8_t* shown = de265().de265_get_image_plane(picture, 0, &stride);
  const auto* plane = static_cast<const std::uint8_t*>(de265().de265_get_image_plane_user_data(picture, 0));
  if (!shown || !plane || shown < plane || stride <= 0) return false;
  const std::size_t sample_bytes = de265().de265_get_bits_per_pixel(picture, 0) > 8 ? 2 : 1;
  const std::size_t row_bytes = 8 * sample_bytes, offset = std::size_t(shown - plane), pitch = std::size_t(stride);
  const std::size_t left = offset % pitch / sample_bytes, top = offset / pitch;
  const std::size_t right = left + std::size_t(std::max(0, de265().de265_get_image_width(picture, 0)));
  const std::size_t bottom = top + std::size_t(std::max(0, de265().de265_get_image_height(picture, 0)));
  for (std::size_t y = (top + 7) / 8 * 8; y + 8 <= bottom; y += 8)
    for (std::size_t x = (left + 7) / 8 * 8; x + 8 <= right; x += 8) {
      const std::uint8_t* block = plane + y * pitch + x * sample_bytes;
      int row = 0;
      while (row < 8 && std::memcmp(block + row * pitch, mark.rows[row], row_bytes) == 0) ++row;
      if (row == 8) return true;
    }
  return false;
}

void release_buffer(de265_decoder_context*, de265_image* img, void*) {
  for (int c = 0; c < 3; ++c) std::free(de265().de265_get_image_plane_user_data(img, c));
}

const de265_image_allocation marking_allocation = {get_marked_buffer, release_buffer};

// libde265 takes a decoder's own allocation only for a picture without SAO filtering, which it
// hands out as decoded; a picture with SAO (nearly every HEIC) is decoded into memory from its
// default allocation, which leaves the memory as it was. That default is a plain table the library
// hands out (const to callers, not in the library), so it is pointed at the marking allocation:
// once, before any decoder starts, and for every decoder in the process.
bool mark_default_allocation() {
  auto* table = const_cast<de265_image_allocation*>(de265().de265_get_default_image_allocation_functions());
  if (!table) return false;
  *table = marking_allocation;
  return true;
}

struct Decoder {
  de265_decoder_context* ctx = nullptr;
};

heif_error new_decoder(void** out) {
  auto* d = new (std::nothrow) Decoder;
  if (!d) return decoder_error(heif_suberror_Unspecified, "out of memory");
  d->ctx = de265().de265_new_decoder();
  if (!d->ctx) {
    delete d;
    return decoder_error(heif_suberror_Unspecified, "cannot start the HEVC decoder");
  }
  *out = d;
  return ok();
}

void free_decoder(void* raw) {
  auto* d = static_cast<Decoder*>(raw);
  if (!d) return;
  de265().de265_free_decoder(d->ctx);
  delete d;
}

// libheif hands over NAL units, each after its length in four bytes.
heif_error push_data(void* raw, const void* data, std::size_t size) {
  auto* d = static_cast<Decoder*>(raw);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 4) return decoder_error(heif_suberror_End_of_data, "truncated NAL length");
    const std::uint32_t length = std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                                 std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    at += 4;
    if (length > size - at) return decoder_error(heif_suberror_End_of_data, "NAL unit past the end of the data");
    de265().de265_push_NAL(d->ctx, bytes + at, static_cast<int>(length), 0, nullptr);
    at += length;
  }
  return ok();
}

heif_error to_heif_image(const de265_image* picture, heif_image** out) {
  const HeifLibrary& heif = heif_library();
  const de265_chroma chroma = de265().de265_get_chroma_format(picture);
  const bool mono = chroma == de265_chroma_mono;
  const heif_chroma heif_chroma = mono                         ? heif_chroma_monochrome
                                  : chroma == de265_chroma_420 ? heif_chroma_420
                                  : chroma == de265_chroma_422 ? heif_chroma_422
                                                               : heif_chroma_444;
  const int w = de265().de265_get_image_width(picture, 0), h = de265().de265_get_image_height(picture, 0);
  heif_image* image = nullptr;
  heif_error e =
      heif.heif_image_create(w, h, mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr, heif_chroma, &image);
  if (e.code != heif_error_Ok) return e;
  const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  for (int c = 0; c < (mono ? 1 : 3); ++c) {
    const int cw = de265().de265_get_image_width(picture, c), chh = de265().de265_get_image_height(picture, c);
    const int bits = de265().de265_get_bits_per_pixel(picture, c);
    int in_stride = 0, out_stride = 0;
    const std::uint8_t* in = de265().de265_get_image_plane(picture, c, &in_stride);
    e = cw > 0 && chh > 0 && in ? heif.heif_image_add_plane(image, channels[c], cw, chh, bits)
                                : decoder_error(heif_suberror_Unspecified, "the decoded picture has no plane");
    std::uint8_t* dst = e.code == heif_error_Ok ? heif.heif_image_get_plane(image, channels[c], &out_stride) : nullptr;
    if (!dst) {
      heif.heif_image_release(image);
      return e.code != heif_error_Ok ? e : decoder_error(heif_suberror_Unspecified, "cannot add a plane");
    }
    const std::size_t row = std::size_t(cw) * ((bits + 7) / 8);
    for (int y = 0; y < chh; ++y) std::memcpy(dst + std::size_t(y) * out_stride, in + std::size_t(y) * in_stride, row);
  }
  *out = image;
  return ok();
}

// libde265 reports a damaged slice as a warning and goes on; what it then computes from the
// blocks it never decoded depends on what its working memory held, so such a picture is refused.
bool reported_damage(de265_decoder_context* ctx) {
  bool damaged = false;
  for (de265_error w = de265().de265_get_warning(ctx); w != DE265_OK; w = de265().de265_get_warning(ctx))
    damaged =
        damaged || (w != DE265_WARNING_NO_WPP_CANNOT_USE_MULTITHREADING &&
                    w != DE265_WARNING_NUMBER_OF_THREADS_LIMITED_TO_MAXIMUM && w != DE265_WARNING_WARNING_BUFFER_FULL);
  return damaged;
}

heif_error decode_image(void* raw, heif_image** out) {
  auto* d = static_cast<Decoder*>(raw);
  *out = nullptr;
  de265().de265_flush_data(d->ctx);
  int more = 0;
  do {
    more = 0;
    if (de265().de265_decode(d->ctx, &more) != DE265_OK) break;
    if (const de265_image* picture = de265().de265_get_next_picture(d->ctx)) {
      if (*out) heif_library().heif_image_release(*out);
      *out = nullptr;
      const heif_error e = has_undecoded_block(picture)
                               ? decoder_error(heif_suberror_Unspecified, "part of the HEVC picture was never decoded")
                               : to_heif_image(picture, out);
      de265().de265_release_next_picture(d->ctx);
      if (e.code != heif_error_Ok) return e;
    }
  } while (more);
  if (*out && reported_damage(d->ctx)) {
    heif_library().heif_image_release(*out);
    *out = nullptr;
    return decoder_error(heif_suberror_Unspecified, "damaged HEVC data");
  }
  return *out ? ok() : decoder_error(heif_suberror_Unspecified, "no picture was decoded");
}

const heif_decoder_plugin plugin = [] {
  heif_decoder_plugin p{};
  p.plugin_api_version = 3;
  p.get_plugin_name = [] { return "libde265 with checked pictures"; };
  // Above the 100 libheif gives its own decoder, so this one is chosen.
  p.does_support_format = [](heif_compression_format format) { return format == heif_compression_HEVC ? 120 : 0; };
  p.new_decoder = new_decoder;
  p.free_decoder = free_decoder;
  p.push_data = push_data;
  p.decode_image = decode_image;
  p.set_strict_decoding = [](void*, int) {};
  p.id_name = "libde265-checked";
  return p;
}();

}  // namespace

const heif_decoder_plugin* checking_hevc_plugin() {
  static const bool marked = de265().loaded && mark_default_allocation();
  return marked ? &plugin : nullptr;
}

}  // namespace velmora::imaging::decode
