// PNG through libpng: every colour type, bit depth and transparency chunk is expanded to 8-bit
// RGBA (16-bit samples scaled, not truncated). The properties come from a walk over the chunk
// headers: IHDR, tRNS, the APNG frame count (acTL before the image data) and eXIf.

#include <png.h>
#include <zlib.h>

#include <array>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

#include "imaging/area_reduce.h"
#include "imaging/decode/decoder.h"
#include "imaging/exif.h"

namespace velmora::imaging::decode {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A row of grey samples of `depth` bits (1, 2, 4 or 8, packed from the high bits) to RGBA.
void widen_grey(const std::uint8_t* in, unsigned depth, std::uint32_t width, std::uint8_t* out) {
  static_assert(std::endian::native == std::endian::little);
  const unsigned mask = (1u << depth) - 1, scale = 255 / mask;
  std::uint32_t x = 0;
  if (depth == 1) {  // a byte of eight pixels at a time, from a table of their 32 bytes
    static const auto kEights = [] {
      std::array<std::array<std::uint32_t, 8>, 256> table{};
      for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i) table[b][i] = (b >> (7 - i) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
      return table;
    }();
    for (; x + 8 <= width; x += 8, out += 32) std::memcpy(out, kEights[in[x / 8]].data(), 32);
  }
  for (; x < width; ++x, out += 4) {
    const unsigned bit = x * depth;
    const std::uint32_t v = ((in[bit >> 3] >> (8 - depth - (bit & 7))) & mask) * scale;
    const std::uint32_t word = v | v << 8 | v << 16 | 0xFF000000u;  // R, G, B, A in memory order
    std::memcpy(out, &word, 4);
  }
}

// The same row at one byte a pixel, the level each pixel of it would have in RGBA.
void widen_grey_bytes(const std::uint8_t* in, unsigned depth, std::uint32_t width, std::uint8_t* out) {
  if (depth == 8) {
    std::memcpy(out, in, width);
    return;
  }
  const unsigned mask = (1u << depth) - 1, scale = 255 / mask;
  std::uint32_t x = 0;
  if (depth == 1) {  // a byte of eight pixels at a time, from a table of their 8 bytes
    static const auto kEights = [] {
      std::array<std::array<std::uint8_t, 8>, 256> table{};
      for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i) table[b][i] = (b >> (7 - i) & 1) ? 255 : 0;
      return table;
    }();
    for (; x + 8 <= width; x += 8, out += 8) std::memcpy(out, kEights[in[x / 8]].data(), 8);
  }
  for (; x < width; ++x, ++out) {
    const unsigned bit = x * depth;
    *out = static_cast<std::uint8_t>(((in[bit >> 3] >> (8 - depth - (bit & 7))) & mask) * scale);
  }
}

// Whether the first iCCP chunk before the image data carries the checksum of its type and data.
// libpng keeps a profile whose checksum fails as if it were intact, whatever the CRC action.
bool iccp_checksum_holds(ByteView bytes) {
  std::size_t at = 8;
  while (bytes.size() >= 12 && at <= bytes.size() - 12) {
    const std::uint32_t length = be32(bytes.data() + at);
    if (length > bytes.size() - at - 12) return false;
    const std::uint8_t* type = bytes.data() + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) return false;
    if (std::memcmp(type, "iCCP", 4) == 0) {
      const auto crc = crc32(crc32(0, type, 4), type + 4, static_cast<uInt>(length));
      return crc == be32(type + 4 + length);
    }
    at += std::size_t{length} + 12;
  }
  return false;
}

struct Reader {
  ByteView bytes;
  std::size_t at = 0;
  bool ran_out = false;
};

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (length > r->bytes.size() - r->at) {
    r->ran_out = true;
    png_error(png, "unexpected end of data");
  }
  std::memcpy(out, r->bytes.data() + r->at, length);
  r->at += length;
}

[[noreturn]] void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

class PngDecoder final : public Decoder {
 public:
  PngDecoder(ByteView bytes, const ByteSource* more) : bytes_(bytes), more_(more) {}
  SourceFormat format() const override { return SourceFormat::Png; }

  Decoded<Header> read_header() override {
    // Signature (8) + IHDR length, type and its 13 bytes.
    if (bytes_.size() < 8 + 8 + 13 || std::memcmp(bytes_.data() + 12, "IHDR", 4) != 0)
      return failed(bytes_.size() < 33 ? ImageStatus::ReadingHeader : ImageStatus::InvalidData);
    const std::uint8_t* ihdr = bytes_.data() + 16;
    Header h;
    h.width = be32(ihdr);
    h.height = be32(ihdr + 4);
    const std::uint8_t colour_type = ihdr[9];
    // A palette's entries are 8 bits per channel whatever the width of its indices.
    h.bit_depth = colour_type == 3 ? 8 : ihdr[8];
    h.has_alpha = (colour_type & 4) != 0;
    bool seen_data = false;
    const std::uint64_t end = more_ ? more_->size() : bytes_.size();
    std::uint64_t at = 8;
    while (end >= at + 12) {
      const ByteView head = view(at, 8, head_);
      if (head.size() < 8) break;
      const std::uint32_t length = be32(head.data());
      if (length > end - at - 12) break;
      const char* type = reinterpret_cast<const char*>(head.data() + 4);
      auto data = [&] { return view(at + 8, length, data_); };
      if (std::memcmp(type, "IDAT", 4) == 0) {
        seen_data = true;
      } else if (std::memcmp(type, "tRNS", 4) == 0) {
        h.has_alpha = true;
      } else if (std::memcmp(type, "acTL", 4) == 0 && !seen_data && length >= 8) {
        if (const ByteView d = data(); d.size() >= 4) h.frame_count = std::max<std::uint32_t>(1, be32(d.data()));
      } else if (std::memcmp(type, "eXIf", 4) == 0 && !orientation_found_) {
        orientation_found_ = true;
        h.orientation = exif_orientation(data()).value_or(1);
      } else if (std::memcmp(type, "IEND", 4) == 0) {
        break;
      }
      // Beyond the bytes at hand only chunk headers are read, and only while an eXIf may follow.
      at += std::uint64_t{length} + 12;
      if (at > bytes_.size() && orientation_found_) break;
    }
    return h;
  }

  Decoded<StoredImage> decode() override { return start(std::nullopt); }

  std::optional<Decoded<GreyImage>> decode_plain_grey() override {
    return with_png([this](png_structp png, png_infop info) { return run_grey(png, info); });
  }

  // Interlaced files deliver their rows in seven passes over the whole image: no reduced path.
  std::optional<Decoded<StoredImage>> decode_reduced(std::uint32_t width, std::uint32_t height) override {
    if (bytes_.size() < 29 || bytes_[28] != 0) return std::nullopt;
    return start(Size{width, height});
  }

 private:
  struct Size {
    std::uint32_t width, height;
  };

  Decoded<StoredImage> start(std::optional<Size> reduced) {
    return with_png([&](png_structp png, png_infop info) { return run(png, info, reduced); });
  }

  template <class Run>
  auto with_png(Run run) -> decltype(run(png_structp{}, png_infop{})) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png) return failed(ImageStatus::InvalidData);
    png_infop info = png_create_info_struct(png);
    struct Cleanup {
      png_structp& png;
      png_infop& info;
      ~Cleanup() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } cleanup{png, info};
    if (!info) return failed(ImageStatus::InvalidData);
    return run(png, info);
  }

  // Reads up to the image data; may long-jump to the caller's setjmp.
  void begin(png_structp png, png_infop info) {
    reader_ = Reader{bytes_, 0, false};
    png_set_read_fn(png, &reader_, read_bytes);
    // Ancillary chunks with a bad checksum are skipped rather than failing the image (or, worse,
    // applied: a damaged iCCP would recolour every pixel; its own check is below).
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
    png_read_info(png, info);
  }

  // Plain grey as run() reads it, its rows widened to a byte a pixel instead of four. Any
  // profile libpng kept sends the file to run(), which decides whether it applies.
  std::optional<Decoded<GreyImage>> run_grey(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return failed(reader_.ran_out ? ImageStatus::UnexpectedEof : ImageStatus::InvalidData);
    begin(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour_type, &interlace, nullptr, nullptr);
    if (colour_type != PNG_COLOR_TYPE_GRAY || depth > 8 || interlace != PNG_INTERLACE_NONE ||
        png_get_valid(png, info, PNG_INFO_tRNS) || png_get_valid(png, info, PNG_INFO_iCCP))
      return std::nullopt;
    png_read_update_info(png, info);
    const std::size_t row_bytes = (std::size_t{w} * static_cast<unsigned>(depth) + 7) / 8;
    if (png_get_rowbytes(png, info) != row_bytes) return failed(ImageStatus::InvalidData);
    grey_ = GreyImage::uninitialised(w, h);
    row_.resize(row_bytes);
    for (png_uint_32 y = 0; y < h; ++y) {
      if (y % 16 == 0 && cancel_requested()) return failed(ImageStatus::Cancelled);
      png_read_row(png, row_.data(), nullptr);
      widen_grey_bytes(row_.data(), static_cast<unsigned>(depth), w, grey_.pixels.data() + std::size_t{y} * w);
    }
    return std::move(grey_);
  }

  // Everything that may long-jump lives here, with no object of its own that needs destroying.
  // What it fills are members, so that nothing the jump skips over holds stale state.
  Decoded<StoredImage> run(png_structp png, png_infop info, std::optional<Size> reduced) {
    if (setjmp(png_jmpbuf(png))) return failed(reader_.ran_out ? ImageStatus::UnexpectedEof : ImageStatus::InvalidData);
    begin(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour_type, &interlace, nullptr, nullptr);
    // Plain grey of up to 8 bits is read as stored and widened here, as libpng's expansion would
    // (a level v of d bits to v · 255 / (2^d − 1), then grey to RGB and opaque alpha), at a
    // fraction of the cost for the one-bit pictures that tracing reads.
    const bool plain_grey = colour_type == PNG_COLOR_TYPE_GRAY && depth <= 8 && interlace == PNG_INTERLACE_NONE &&
                            !reduced && !png_get_valid(png, info, PNG_INFO_tRNS);
    if (!plain_grey) {
      png_set_expand(png);  // palette to RGB, grey below 8 bits to 8 bits, tRNS to alpha
      png_set_scale_16(png);
      if (!(colour_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
      if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_set_interlace_handling(png);
    }
    png_read_update_info(png, info);
    const std::size_t row_bytes =
        plain_grey ? (std::size_t{w} * static_cast<unsigned>(depth) + 7) / 8 : std::size_t{w} * 4;
    if (png_get_rowbytes(png, info) != row_bytes) return failed(ImageStatus::InvalidData);
    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 profile_length = 0;
    int compression = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_length) && profile && profile_length &&
        iccp_checksum_holds(bytes_))
      out_.icc_profile.assign(profile, profile + profile_length);
    if (reduced && interlace == PNG_INTERLACE_NONE && reduced->width <= w && reduced->height <= h) {
      // One row at a time into the reducer: memory stays a row of the source and of the output.
      reducer_.emplace(w, h, reduced->width, reduced->height, false);
      row_.resize(std::size_t{w} * 4);
      for (png_uint_32 y = 0; y < h; ++y) {
        if (y % 16 == 0 && cancel_requested()) return failed(ImageStatus::Cancelled);
        png_read_row(png, row_.data(), nullptr);
        reducer_->push_rows(row_.data(), row_.size(), 1);
      }
      out_.rgba = reducer_->take();
      return std::move(out_);
    }
    out_.rgba = RgbaImage::uninitialised(w, h);
    if (plain_grey) {
      row_.resize(row_bytes);
      for (png_uint_32 y = 0; y < h; ++y) {
        if (y % 16 == 0 && cancel_requested()) return failed(ImageStatus::Cancelled);
        png_read_row(png, row_.data(), nullptr);
        widen_grey(row_.data(), static_cast<unsigned>(depth), w,
                   out_.rgba.pixels.data() + std::size_t{y} * out_.rgba.stride());
      }
      return std::move(out_);
    }
    rows_.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows_[y] = out_.rgba.pixels.data() + std::size_t{y} * out_.rgba.stride();
    if (interlace != PNG_INTERLACE_NONE) {
      png_read_image(png, rows_.data());  // every pass over every row
    } else {
      for (png_uint_32 y = 0; y < h; ++y) {
        if (y % 16 == 0 && cancel_requested()) return failed(ImageStatus::Cancelled);
        png_read_row(png, rows_[y], nullptr);
      }
    }
    rows_.clear();
    return std::move(out_);
  }

  // `length` bytes at `offset`: from the bytes at hand, else read into `scratch` from the rest
  // of the file (empty when they are not there).
  ByteView view(std::uint64_t offset, std::size_t length, Bytes& scratch) const {
    if (offset + length <= bytes_.size()) return bytes_.subspan(static_cast<std::size_t>(offset), length);
    if (!more_ || !more_->read(offset, length, scratch)) return {};
    return scratch;
  }

  ByteView bytes_;
  const ByteSource* more_;
  Bytes head_, data_;
  Reader reader_;
  StoredImage out_;
  GreyImage grey_;
  std::vector<png_bytep> rows_;
  std::optional<AreaReducer> reducer_;
  Bytes row_;
  bool orientation_found_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_png_decoder(ByteView bytes, const ByteSource* more) {
  return std::make_unique<PngDecoder>(bytes, more);
}

}  // namespace velmora::imaging::decode
