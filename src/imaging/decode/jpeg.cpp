// JPEG through the system libjpeg (libjpeg-turbo): RGB and greyscale decode straight into RGBA
// rows; CMYK and YCCK come out as CMYK (Adobe files store it inverted) and are converted with
// their embedded profile, or by the plain ink formula when there is none.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/colour.h"
#include "imaging/decode/decoder.h"
#include "imaging/exif.h"

namespace velmora::imaging::decode {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool hit_end_of_data = false;
};

[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are not printed. Running out of data (the source then feeds a fake end marker) or a
// scan that ends before all its blocks ("premature end of data segment") leaves the image
// incomplete, so it counts as truncated; other warnings (extraneous bytes and the like) are
// tolerated as every viewer does.
void on_emit_message(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && (err->pub.msg_code == JWRN_JPEG_EOF || err->pub.msg_code == JWRN_HIT_MARKER))
    err->hit_end_of_data = true;
}

void on_output_message(j_common_ptr) {}

class JpegDecoder final : public Decoder {
 public:
  explicit JpegDecoder(ByteView bytes) : bytes_(bytes) {
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = on_error_exit;
    err_.pub.emit_message = on_emit_message;
    err_.pub.output_message = on_output_message;
    jpeg_create_decompress(&cinfo_);
  }
  ~JpegDecoder() override { jpeg_destroy_decompress(&cinfo_); }

  SourceFormat format() const override { return SourceFormat::jpeg; }

  Decoded<Header> read_header() override {
    if (setjmp(err_.jump)) return failed(err_.hit_end_of_data ? ImageStatus::reading_header : ImageStatus::invalid_data);
    jpeg_mem_src(&cinfo_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
    jpeg_save_markers(&cinfo_, JPEG_APP0 + 2, 0xFFFF);  // ICC profile chunks
    jpeg_read_header(&cinfo_, TRUE);
    if (err_.hit_end_of_data) return failed(ImageStatus::reading_header);
    Header h;
    h.width = cinfo_.image_width;
    h.height = cinfo_.image_height;
    h.bit_depth = cinfo_.data_precision;
    if (const auto exif = find_exif_block(bytes_))
      h.orientation = exif_orientation(*exif).value_or(1);
    return h;
  }

  Decoded<StoredImage> decode() override {
    const bool cmyk = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    // The raster is a member: nothing the error jump skips over holds stale state.
    out_.rgba = RgbaImage::uninitialised(cinfo_.image_width, cinfo_.image_height);
    if (setjmp(err_.jump)) return failed(err_.hit_end_of_data ? ImageStatus::unexpected_eof : ImageStatus::invalid_data);
    read_icc();
    cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo_);
    if (cinfo_.output_width != out_.rgba.width || cinfo_.output_height != out_.rgba.height ||
        cinfo_.output_components != 4)
      return failed(ImageStatus::invalid_data);
    std::uint8_t* const base = out_.rgba.pixels.data();
    const std::size_t stride = out_.rgba.stride();
    JSAMPROW rows[16];
    while (cinfo_.output_scanline < cinfo_.output_height) {
      const JDIMENSION first = cinfo_.output_scanline;
      const JDIMENSION n = std::min<JDIMENSION>(16, cinfo_.output_height - first);
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = base + (first + i) * stride;
      jpeg_read_scanlines(&cinfo_, rows, n);
    }
    if (err_.hit_end_of_data) return failed(ImageStatus::unexpected_eof);
    if (cmyk) {
      // Adobe's writers store CMYK inverted (0 means full ink); the colour code wants ink amounts.
      colour::cmyk_to_rgba(out_.rgba, cinfo_.saw_Adobe_marker, icc_);
    } else {
      out_.icc_profile = std::move(icc_);
    }
    return std::move(out_);
  }

 private:
  void read_icc() {
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(&cinfo_, &data, &length) || !data) return;
    icc_.assign(data, data + length);
    std::free(data);
  }

  ByteView bytes_;
  ErrorManager err_{};
  jpeg_decompress_struct cinfo_{};
  Bytes icc_;
  StoredImage out_;
};

}  // namespace

std::unique_ptr<Decoder> make_jpeg_decoder(ByteView bytes) { return std::make_unique<JpegDecoder>(bytes); }

}  // namespace velmora::imaging::decode
