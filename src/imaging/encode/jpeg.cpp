// JPEG through mozjpeg (static, its symbols renamed so that the system libjpeg used by libtiff
// and libheif keeps its own): mozjpeg's default profile (progressive, trellis quantisation),
// optimised Huffman coding and scans, or for cache files its fastest profile (baseline) with
// optimised Huffman coding; EXIF in APP1, the ICC profile in APP2 chunks, written into memory. A fatal compressor error
// ends this encode, never the process.

#include <csetjmp>
#include <cstdio>
#include <cstring>

// clang-format off
#include "mozjpeg/moz_prefix.h"
#include "mozjpeg/jpeglib.h"
// clang-format on

#include "core/cancel_point.h"
#include "core/parallel_loop.h"
#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/encode/jpeg_jobs.h"

namespace velmora::imaging {

// About 10 ms of trellis quantisation (DCT blocks) earns a thread.
constexpr double kTrellisBlocksPerThread = 2048;

void run_jpeg_jobs(void*, std::size_t count, double work, void (*job)(void*, std::size_t), void* job_context) {
  velmora_parallel_for(count, velmora_parallel_threads(count, work, kTrellisBlocksPerThread), job, job_context);
}

namespace {

constexpr std::size_t kFirstBuffer = 64 * 1024;

// The rows the compressor reads: RGB, or RGBA whose alpha it skips (the library converts both
// with the same arithmetic, so they give the same bytes).
struct SourceRows {
  const std::uint8_t* pixels;
  std::size_t stride;
  std::uint32_t width, height;
  int components;
  J_COLOR_SPACE space;
};

template <unsigned Channels>
SourceRows rows_of(const Raster<Channels>& image) {
  static_assert(Channels == 3 || Channels == 4);
  return {image.pixels.data(), image.stride(), image.width, image.height, int{Channels},
          Channels == 3 ? JCS_RGB : JCS_EXT_RGBX};
}

class JpegEncoder {
 public:
  JpegEncoder() {
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = on_error_exit;
    err_.pub.output_message = [](j_common_ptr) {};
    err_.owner = this;
    dest_.init_destination = [](j_compress_ptr) {};
    dest_.empty_output_buffer = on_empty_buffer;
    dest_.term_destination = on_term;
  }
  ~JpegEncoder() {
    if (created_) jpeg_destroy_compress(&cinfo_);
  }

  // Everything that may long-jump back lives in this frame, with no object that needs
  // destroying: the output and the message are members.
  bool run(const SourceRows& image, int quality, ByteView icc, ByteView exif, JpegEffort effort) {
    if (setjmp(err_.jump)) return false;
    jpeg_create_compress(&cinfo_);
    created_ = true;
    jpeg_c_set_job_runner(&cinfo_, run_jpeg_jobs, nullptr);
    jpeg_c_set_input_kept(&cinfo_, TRUE);  // the rows are the raster's, alive until the end
    out_.resize(std::max<std::size_t>(kFirstBuffer, std::size_t{image.width} * image.height / 4));
    dest_.next_output_byte = out_.data();
    dest_.free_in_buffer = out_.size();
    cinfo_.dest = &dest_;
    cinfo_.in_color_space = image.space;
    cinfo_.input_components = image.components;
    if (effort == JpegEffort::Fast) jpeg_c_set_int_param(&cinfo_, JINT_COMPRESS_PROFILE, JCP_FASTEST);
    jpeg_set_defaults(&cinfo_);
    cinfo_.image_width = image.width;
    cinfo_.image_height = image.height;
    jpeg_set_quality(&cinfo_, quality, FALSE);
    cinfo_.optimize_coding = TRUE;
    if (effort == JpegEffort::Smallest) jpeg_c_set_bool_param(&cinfo_, JBOOLEAN_OPTIMIZE_SCANS, TRUE);
    jpeg_start_compress(&cinfo_, TRUE);
    if (!exif.empty() && exif.size() <= kJpegMaxExifBytes) {
      marker_.assign({'E', 'x', 'i', 'f', 0, 0});
      marker_.insert(marker_.end(), exif.begin(), exif.end());
      jpeg_write_marker(&cinfo_, JPEG_APP0 + 1, marker_.data(), static_cast<unsigned>(marker_.size()));
    }
    const std::size_t chunks = (icc.size() + kJpegIccChunkBytes - 1) / kJpegIccChunkBytes;
    if (chunks >= 1 && chunks <= kJpegMaxIccChunks) {
      for (std::size_t i = 0; i < chunks; ++i) {
        const ByteView part =
            icc.subspan(i * kJpegIccChunkBytes, std::min(kJpegIccChunkBytes, icc.size() - i * kJpegIccChunkBytes));
        marker_.assign({'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<std::uint8_t>(i + 1),
                        static_cast<std::uint8_t>(chunks)});
        marker_.insert(marker_.end(), part.begin(), part.end());
        jpeg_write_marker(&cinfo_, JPEG_APP0 + 2, marker_.data(), static_cast<unsigned>(marker_.size()));
      }
    }
    const std::size_t stride = image.stride;
    while (cinfo_.next_scanline < cinfo_.image_height) {
      if (cancel_requested()) return cancelled();
      JSAMPROW rows[16];
      const JDIMENSION first = cinfo_.next_scanline;
      const JDIMENSION n = std::min<JDIMENSION>(16, cinfo_.image_height - first);
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = const_cast<JSAMPROW>(image.pixels + (first + i) * stride);
      jpeg_write_scanlines(&cinfo_, rows, n);
    }
    if (cancel_requested()) return cancelled();  // before the costly passes over the whole image
    jpeg_finish_compress(&cinfo_);
    return true;
  }

  Bytes take_output() { return std::move(out_); }
  // Stopped by the item's cancel between rows (libjpeg's state is released with the encoder).
  bool cancelled() {
    message_ = kCancelledText;
    return false;
  }
  const std::string& message() const { return message_; }

 private:
  struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    JpegEncoder* owner;
  };

  [[noreturn]] static void on_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    err->owner->message_ = text[0] ? text : "unexpected encoder error";
    std::longjmp(err->jump, 1);
  }

  // The buffer is full: grow it by as much again.
  static boolean on_empty_buffer(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<ErrorManager*>(cinfo->err)->owner;
    const std::size_t used = self->out_.size();
    self->out_.resize(used * 2);
    self->dest_.next_output_byte = self->out_.data() + used;
    self->dest_.free_in_buffer = self->out_.size() - used;
    return TRUE;
  }

  static void on_term(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<ErrorManager*>(cinfo->err)->owner;
    self->out_.resize(self->out_.size() - self->dest_.free_in_buffer);
  }

  jpeg_compress_struct cinfo_{};
  ErrorManager err_{};
  jpeg_destination_mgr dest_{};
  bool created_ = false;
  Bytes out_;
  Bytes marker_;
  std::string message_;
};

ByteView view_of(const OptionalBytes& b) { return b ? ByteView(*b) : ByteView(); }

template <unsigned Channels>
Result<Bytes> encode_rows(const Raster<Channels>& image, std::uint8_t quality, const OptionalBytes& icc_profile,
                          const OptionalBytes& exif, JpegEffort effort) {
  TRY(validate_format_dimensions(OutputFormat::Jpeg, image.width, image.height));
  if (image.pixels.size() < image.stride() * image.height)
    return fail("JPEG encode failed: {}", "raster is smaller than its size");
  JpegEncoder encoder;
  if (!encoder.run(rows_of(image), quality, view_of(icc_profile), view_of(exif), effort))
    return fail("JPEG encode failed: {}", encoder.message());
  return encoder.take_output();
}

}  // namespace

Result<Bytes> encode_jpeg_bytes(const RgbImage& image, std::uint8_t quality, const OptionalBytes& icc_profile,
                                const OptionalBytes& exif, JpegEffort effort) {
  return encode_rows(image, quality, icc_profile, exif, effort);
}

Result<Bytes> encode_jpeg_bytes(const RgbaImage& image, Rgb background, std::uint8_t quality,
                                const OptionalBytes& icc_profile, const OptionalBytes& exif, bool* transparent,
                                JpegEffort effort) {
  const bool flatten = has_transparency(image);
  if (transparent) *transparent = flatten;
  if (flatten) return encode_rows(flatten_alpha_onto(image, background), quality, icc_profile, exif, effort);
  return encode_rows(image, quality, icc_profile, exif, effort);
}

}  // namespace velmora::imaging
