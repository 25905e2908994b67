// PNG through libpng: every colour type, bit depth and transparency chunk is expanded to 8-bit
// RGBA (16-bit samples scaled, not truncated). The properties come from a walk over the chunk
// headers: IHDR, tRNS, the APNG frame count (acTL before the image data) and eXIf.

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "imaging/decode/decoder.h"
#include "imaging/exif.h"

namespace velmora::imaging::decode {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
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
  explicit PngDecoder(ByteView bytes) : bytes_(bytes) {}
  SourceFormat format() const override { return SourceFormat::png; }

  Decoded<Header> read_header() override {
    // Signature (8) + IHDR length, type and its 13 bytes.
    if (bytes_.size() < 8 + 8 + 13 || std::memcmp(bytes_.data() + 12, "IHDR", 4) != 0)
      return failed(bytes_.size() < 33 ? ImageStatus::reading_header : ImageStatus::invalid_data);
    const std::uint8_t* ihdr = bytes_.data() + 16;
    Header h;
    h.width = be32(ihdr);
    h.height = be32(ihdr + 4);
    const std::uint8_t colour_type = ihdr[9];
    // A palette's entries are 8 bits per channel whatever the width of its indices.
    h.bit_depth = colour_type == 3 ? 8 : ihdr[8];
    h.has_alpha = (colour_type & 4) != 0;
    bool seen_data = false;
    std::size_t at = 8;
    while (bytes_.size() >= at + 12) {
      const std::uint32_t length = be32(bytes_.data() + at);
      if (length > bytes_.size() - at - 12) break;
      const char* type = reinterpret_cast<const char*>(bytes_.data() + at + 4);
      const ByteView data = bytes_.subspan(at + 8, length);
      if (std::memcmp(type, "IDAT", 4) == 0) {
        seen_data = true;
      } else if (std::memcmp(type, "tRNS", 4) == 0) {
        h.has_alpha = true;
      } else if (std::memcmp(type, "acTL", 4) == 0 && !seen_data && length >= 8) {
        h.frame_count = std::max<std::uint32_t>(1, be32(data.data()));
      } else if (std::memcmp(type, "eXIf", 4) == 0 && !orientation_found_) {
        orientation_found_ = true;
        h.orientation = exif_orientation(data).value_or(1);
      } else if (std::memcmp(type, "IEND", 4) == 0) {
        break;
      }
      at += std::size_t{length} + 12;
    }
    return h;
  }

  Decoded<StoredImage> decode() override {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png) return failed(ImageStatus::invalid_data);
    png_infop info = png_create_info_struct(png);
    struct Cleanup {
      png_structp& png;
      png_infop& info;
      ~Cleanup() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } cleanup{png, info};
    if (!info) return failed(ImageStatus::invalid_data);
    return run(png, info);
  }

 private:
  // Everything that may long-jump lives here, with no object of its own that needs destroying.
  // What it fills are members, so that nothing the jump skips over holds stale state.
  Decoded<StoredImage> run(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return failed(reader_.ran_out ? ImageStatus::unexpected_eof : ImageStatus::invalid_data);
    reader_ = Reader{bytes_, 0, false};
    png_set_read_fn(png, &reader_, read_bytes);
    // Ancillary chunks with a bad checksum are skipped rather than failing the image.
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_QUIET_USE);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour_type, &interlace, nullptr, nullptr);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    if (!(colour_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{w} * 4) return failed(ImageStatus::invalid_data);
    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 profile_length = 0;
    int compression = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_length) && profile && profile_length)
      out_.icc_profile.assign(profile, profile + profile_length);
    out_.rgba = RgbaImage::uninitialised(w, h);
    rows_.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows_[y] = out_.rgba.pixels.data() + std::size_t{y} * out_.rgba.stride();
    png_read_image(png, rows_.data());
    rows_.clear();
    return std::move(out_);
  }

  ByteView bytes_;
  Reader reader_;
  StoredImage out_;
  std::vector<png_bytep> rows_;
  bool orientation_found_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_png_decoder(ByteView bytes) { return std::make_unique<PngDecoder>(bytes); }

}  // namespace velmora::imaging::decode
