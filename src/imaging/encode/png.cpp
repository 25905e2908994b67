// PNG: libpng writes the chunks before the image data, which is made here on every core
// (imaging/encode/png_rows.h). 8-bit: colour type 2 when every pixel is opaque, else 6; IHDR,
// then iCCP (profile name "_", zlib), then eXIf, then the image data with adaptive row filters
// at deflate level 6 (or, for the fast effort, run-length deflate). Indexed: IHDR, iCCP, PLTE, tRNS, eXIf, then the
// packed rows unfiltered. No other ancillary chunk is written.

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/encode/png_rows.h"

namespace velmora::imaging {
namespace {

enum class Stage { Header, Exif, Data };

class PngEncoder {
 public:
  PngEncoder() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, on_error, [](png_structp, png_const_charp) {});
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngEncoder() {
    if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
  }
  bool ready() const { return png_ && info_; }

  // libpng writes the chunks before the image data; members hold all its state, so the error
  // jump back into this frame skips nothing to destroy.
  bool headers(const RgbaImage& image, bool opaque, ByteView icc, ByteView exif) {
    width_ = image.width, height_ = image.height, icc_ = icc, exif_ = exif;
    color_type_ = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    if (setjmp(png_jmpbuf(png_))) return false;
    start(width_, height_, 8, color_type_, icc_, exif_);
    return true;
  }

  bool headers(const IndexedPng& image, ByteView icc, ByteView exif) {
    if (setjmp(png_jmpbuf(png_))) return false;
    const std::size_t colors = image.palette_rgb.size() / 3;
    for (std::size_t i = 0; i < colors && i < 256; ++i)
      palette_[i] = {image.palette_rgb[i * 3], image.palette_rgb[i * 3 + 1], image.palette_rgb[i * 3 + 2]};
    png_set_PLTE(png_, info_, palette_, static_cast<int>(colors));
    if (!image.palette_alpha.empty())
      png_set_tRNS(png_, info_, image.palette_alpha.data(), static_cast<int>(image.palette_alpha.size()), nullptr);
    start(image.width, image.height, image.bit_depth, PNG_COLOR_TYPE_PALETTE, icc, exif);
    return true;
  }

  // The image data, made on every core, in IDAT chunks, then IEND. The pieces go straight into
  // the output, each chunk closed once it holds kIdatBytes; the room a stored stream would take
  // is reserved, address space that costs nothing until written, so the output is never copied
  // to grow.
  Status data(const PngRows& rows, PngBlocks* kept = nullptr) {
    const std::size_t raw = (rows.row_bytes + 1) * std::size_t{rows.height};
    out_.reserve(out_.size() + raw + raw / 1024 + 64 * 1024);
    TRY(compress_png_rows(
        rows,
        [this](ByteView piece, std::uint32_t crc) -> Status {
          if (!idat_open_) open_idat();
          out_.insert(out_.end(), piece.begin(), piece.end());
          idat_crc_ = crc32_combine(idat_crc_, crc, static_cast<z_off_t>(piece.size()));
          if (out_.size() - idat_start_ - 8 >= kIdatBytes) close_idat();
          return {};
        },
        kept));
    if (idat_open_) close_idat();
    append_chunk("IEND", {});
    return {};
  }

  // IHDR, iCCP, then what the info holds (PLTE, tRNS), then eXIf.
  void start(std::uint32_t width, std::uint32_t height, int depth, int color_type, ByteView icc, ByteView exif) {
    stage_ = Stage::Header;
    png_set_write_fn(png_, this, on_write, nullptr);
    // libpng refuses sides above a million by default; the format itself allows 2^31 - 1, and a
    // long strip within the pixel limit is a valid PNG.
    png_set_user_limits(png_, 0x7fffffff, 0x7fffffff);
    png_set_IHDR(png_, info_, width, height, depth, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info_before_PLTE(png_, info_);
    if (!icc.empty()) write_iccp(icc);
    png_write_info(png_, info_);
    if (!exif.empty()) {
      stage_ = Stage::Exif;
      png_write_chunk(png_, reinterpret_cast<png_const_bytep>("eXIf"), exif.data(), exif.size());
    }
    stage_ = Stage::Data;
  }

  std::string failure() const {
    return stage_ == Stage::Exif ? "PNG EXIF write failed: " + message_ : "PNG encode failed: " + message_;
  }
  Bytes take_output() { return std::move(out_); }

 private:
  static constexpr std::size_t kIdatBytes = 256 * 1024;

  void open_idat() {
    idat_start_ = out_.size();
    const std::uint8_t head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    out_.insert(out_.end(), head, head + 8);
    idat_crc_ = crc32(0, head + 4, 4);
    idat_open_ = true;
  }

  // Writes the open chunk's length and appends its checksum, made of the pieces' own.
  void close_idat() {
    std::uint8_t* head = out_.data() + idat_start_;
    const std::size_t n = out_.size() - idat_start_ - 8;
    head[0] = std::uint8_t(n >> 24), head[1] = std::uint8_t(n >> 16), head[2] = std::uint8_t(n >> 8),
    head[3] = std::uint8_t(n);
    const uLong crc = idat_crc_;
    const std::uint8_t tail[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                  std::uint8_t(crc)};
    out_.insert(out_.end(), tail, tail + 4);
    idat_open_ = false;
  }

  void append_chunk(const char (&type)[5], ByteView body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    const std::uint8_t head[8] = {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8),
                                  std::uint8_t(n),       std::uint8_t(type[0]), std::uint8_t(type[1]),
                                  std::uint8_t(type[2]), std::uint8_t(type[3])};
    uLong crc = crc32(0, head + 4, 4);
    // zlib answers the initial value for a null buffer: an empty body (IEND) must add nothing.
    if (!body.empty()) crc = crc32(crc, body.data(), static_cast<uInt>(body.size()));
    out_.insert(out_.end(), head, head + 8);
    out_.insert(out_.end(), body.begin(), body.end());
    const std::uint8_t tail[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                  std::uint8_t(crc)};
    out_.insert(out_.end(), tail, tail + 4);
  }

  void write_iccp(ByteView icc) {
    uLongf compressed = compressBound(static_cast<uLong>(icc.size()));
    chunk_.assign(3 + compressed, 0);
    chunk_[0] = '_';  // name, its terminator, compression method 0
    if (compress2(chunk_.data() + 3, &compressed, icc.data(), static_cast<uLong>(icc.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
      png_error(png_, "cannot compress the ICC profile");
    chunk_.resize(3 + compressed);
    png_write_chunk(png_, reinterpret_cast<png_const_bytep>("iCCP"), chunk_.data(), chunk_.size());
  }

  [[noreturn]] static void on_error(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngEncoder*>(png_get_error_ptr(png));
    self->message_ = message ? message : "unknown error";
    png_longjmp(png, 1);
  }

  static void on_write(png_structp png, png_bytep data, png_size_t length) {
    auto* self = static_cast<PngEncoder*>(png_get_io_ptr(png));
    self->out_.insert(self->out_.end(), data, data + length);
  }

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  Stage stage_ = Stage::Header;
  std::string message_;
  Bytes out_;
  Bytes chunk_;
  std::size_t idat_start_ = 0;  // where the open IDAT chunk's length goes
  bool idat_open_ = false;
  uLong idat_crc_ = 0;  // of the open chunk's type and data so far
  std::uint32_t width_ = 0, height_ = 0;
  int color_type_ = 0;
  ByteView icc_, exif_;
  png_color palette_[256] = {};
};

}  // namespace

namespace {

Result<Bytes> encode_rgba_png(const RgbaImage& image, const OptionalBytes& icc_profile, const OptionalBytes& exif,
                              PngEffort effort, PngBlocks* kept) {
  TRY(validate_format_dimensions(OutputFormat::Png, image.width, image.height));
  if (image.pixels.size() < image.stride() * image.height)
    return fail("PNG encode failed: {}", "raster is smaller than its size");
  PngEncoder encoder;
  if (!encoder.ready()) return fail("PNG encode failed: {}", "out of memory");
  const bool opaque = !has_transparency(image);
  if (!encoder.headers(image, opaque, icc_profile ? ByteView(*icc_profile) : ByteView(),
                       exif ? ByteView(*exif) : ByteView()))
    return fail(encoder.failure());
  TRY(encoder.data(PngRows{.data = image.pixels.data(),
                           .stride = image.stride(),
                           .height = image.height,
                           .row_bytes = std::size_t{image.width} * (opaque ? 3 : 4),
                           .pixel_bytes = opaque ? 3u : 4u,
                           .drop_alpha = opaque,
                           .filter = PngRowFilter::Adaptive,
                           .effort = effort},
                   kept));
  return encoder.take_output();
}

}  // namespace

Result<Bytes> encode_png_bytes(const RgbaImage& image, const OptionalBytes& icc_profile, const OptionalBytes& exif) {
  return encode_rgba_png(image, icc_profile, exif, PngEffort::Smallest, nullptr);
}

Result<Bytes> encode_png_bytes(const RgbaImage& image, PngEffort effort, PngBlocks* kept) {
  return encode_rgba_png(image, {}, {}, effort, kept);
}

Result<Bytes> encode_indexed_png_bytes(const IndexedPng& image, const OptionalBytes& icc_profile,
                                       const OptionalBytes& exif) {
  TRY(validate_format_dimensions(OutputFormat::Png, image.width, image.height));
  const std::size_t colors = image.palette_rgb.size() / 3;
  if (colors == 0 || colors > 256 || colors > (std::size_t{1} << image.bit_depth) ||
      image.palette_alpha.size() > colors || image.rows.size() < image.row_bytes * image.height ||
      image.row_bytes < (std::size_t{image.width} * image.bit_depth + 7) / 8)
    return fail("PNG encode failed: {}", "invalid indexed image");
  PngEncoder encoder;
  if (!encoder.ready()) return fail("PNG encode failed: {}", "out of memory");
  if (!encoder.headers(image, icc_profile ? ByteView(*icc_profile) : ByteView(), exif ? ByteView(*exif) : ByteView()))
    return fail(encoder.failure());
  // Palettes compress best unfiltered.
  TRY(encoder.data(PngRows{.data = image.rows.data(),
                           .stride = image.row_bytes,
                           .height = image.height,
                           .row_bytes = (std::size_t{image.width} * image.bit_depth + 7) / 8,
                           .pixel_bytes = 1,
                           .drop_alpha = false,
                           .filter = PngRowFilter::None}));
  return encoder.take_output();
}

}  // namespace velmora::imaging
