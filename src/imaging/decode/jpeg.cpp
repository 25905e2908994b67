// JPEG through the system libjpeg (libjpeg-turbo), from bytes in memory or streamed from a file:
// RGB and greyscale decode straight into RGBA rows; CMYK and YCCK come out as CMYK (Adobe files
// store it inverted) and are converted with their embedded profile, or by the plain ink formula
// when there is none.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "core/parallel.h"
#include "imaging/colour.h"
#include "imaging/decode.h"
#include "imaging/decode/decoder.h"
#include "imaging/decode/jpeg_bands.h"
#include "imaging/exif.h"

namespace velmora::imaging::decode {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool hit_end_of_data = false;
  bool warned = false;  // any warning at all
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
  if (level < 0) err->warned = true;
  if (level < 0 && (err->pub.msg_code == JWRN_JPEG_EOF || err->pub.msg_code == JWRN_HIT_MARKER))
    err->hit_end_of_data = true;
}

void on_output_message(j_common_ptr) {}

// libjpeg's source over the rest of a file, read a window at a time: markers it skips (large
// profiles, previews) are never read, and the file is never held whole. At the end of the data
// it feeds a fake end marker with the end-of-file warning, as libjpeg's own sources do.
struct StreamSource {
  static constexpr std::size_t kWindow = 64 << 10;
  jpeg_source_mgr pub{};
  const ByteSource* file = nullptr;
  std::uint64_t at = 0;
  Bytes window;

  void attach(j_decompress_ptr cinfo, const ByteSource* source) {
    file = source;
    pub.init_source = [](j_decompress_ptr) {};
    pub.fill_input_buffer = fill;
    pub.skip_input_data = skip;
    pub.resync_to_restart = jpeg_resync_to_restart;
    pub.term_source = [](j_decompress_ptr) {};
    pub.bytes_in_buffer = 0;
    pub.next_input_byte = nullptr;
    cinfo->src = &pub;
  }

  static StreamSource& of(j_decompress_ptr cinfo) { return *reinterpret_cast<StreamSource*>(cinfo->src); }

  static boolean fill(j_decompress_ptr cinfo) {
    static const JOCTET fake_end[2] = {0xFF, JPEG_EOI};
    StreamSource& s = of(cinfo);
    if (!s.file->read(s.at, kWindow, s.window) || s.window.empty()) {
      WARNMS(cinfo, JWRN_JPEG_EOF);
      s.pub.next_input_byte = fake_end;
      s.pub.bytes_in_buffer = 2;
      return TRUE;
    }
    s.at += s.window.size();
    s.pub.next_input_byte = s.window.data();
    s.pub.bytes_in_buffer = s.window.size();
    return TRUE;
  }

  static void skip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    StreamSource& s = of(cinfo);
    const auto n = static_cast<std::size_t>(count);
    if (n <= s.pub.bytes_in_buffer) {
      s.pub.next_input_byte += n;
      s.pub.bytes_in_buffer -= n;
      return;
    }
    s.at += n - s.pub.bytes_in_buffer;
    s.pub.bytes_in_buffer = 0;
  }
};

// A large baseline file decodes in row bands side by side, each band by a decompressor of its
// own over the same bytes. libjpeg's skip to a band's first row decodes only the entropy-coded
// data before it (about a third of the cost of decoding those rows), so the bands are sized to
// end together, and a skip yields the rows a straight read does (the tests hold it to that for
// every sampling taken here). A reader that finished a band is taken up again by a later one,
// skipping only the rows between: a loop that gets no helper threads reads straight through,
// as the serial decode does. Any warning at all sends the image back to the serial decode, whose
// rules for damaged data then decide.
constexpr std::uint64_t kBandedPixels = std::uint64_t{1} << 21;  // about 2 MP
constexpr std::size_t kMaxBands = 4;  // past four, each further band saves less than it adds
constexpr double kPixelsPerBand = double(1 << 20);
constexpr double kSkipShare = 0.32;    // the cost of skipping a row against decoding it, on photos
constexpr JDIMENSION kBandAlign = 16;  // the tallest row of MCUs

struct BandReader {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  bool created = false;
  BandReader() = default;
  BandReader(const BandReader&) = delete;
  BandReader& operator=(const BandReader&) = delete;
  ~BandReader() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Rows [first, end) into the raster, with a reader that stands at or before `first`. False on
// any error or warning: the reader is then spent.
bool read_band(BandReader& r, ByteView bytes, RgbaImage& out, JDIMENSION first, JDIMENSION end) {
  if (setjmp(r.err.jump)) return false;
  if (!r.created) {
    r.cinfo.err = jpeg_std_error(&r.err.pub);
    r.err.pub.error_exit = on_error_exit;
    r.err.pub.emit_message = on_emit_message;
    r.err.pub.output_message = on_output_message;
    r.created = true;
    jpeg_create_decompress(&r.cinfo);
    jpeg_mem_src(&r.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&r.cinfo, TRUE);
    r.cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&r.cinfo);
    if (r.cinfo.output_width != out.width || r.cinfo.output_height != out.height || r.cinfo.output_components != 4)
      return false;
  }
  const JDIMENSION at = r.cinfo.output_scanline;
  if (at > first || (at < first && jpeg_skip_scanlines(&r.cinfo, first - at) != first - at)) return false;
  std::uint8_t* const base = out.pixels.data();
  const std::size_t stride = out.stride();
  JSAMPROW rows[16];
  while (r.cinfo.output_scanline < end) {
    if (cancel_requested()) return false;
    const JDIMENSION row = r.cinfo.output_scanline;
    const JDIMENSION n = std::min<JDIMENSION>(16, end - row);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = base + (row + i) * stride;
    jpeg_read_scanlines(&r.cinfo, rows, n);
  }
  return !r.err.warned;
}

// The bands' first rows, and the height last, for `bands` readers that start together: band k+1
// starts at x(k+1) = (1 - s) x(k) + T, where s is the skip's share and T each band's time.
std::vector<JDIMENSION> band_edges(JDIMENSION height, std::size_t bands) {
  const double t = height * kSkipShare / (1 - std::pow(1 - kSkipShare, double(bands)));
  std::vector<JDIMENSION> edges{0};
  double x = 0;
  for (std::size_t k = 1; k < bands; ++k) {
    x = (1 - kSkipShare) * x + t;
    const auto row = static_cast<JDIMENSION>(std::lround(x / kBandAlign)) * kBandAlign;
    if (row > edges.back() && row < height) edges.push_back(row);
  }
  edges.push_back(height);
  return edges;
}

class JpegDecoder final : public Decoder {
 public:
  JpegDecoder(ByteView bytes, const ByteSource* more) : bytes_(bytes), more_(more) {
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = on_error_exit;
    err_.pub.emit_message = on_emit_message;
    err_.pub.output_message = on_output_message;
    jpeg_create_decompress(&cinfo_);
  }
  ~JpegDecoder() override { jpeg_destroy_decompress(&cinfo_); }

  SourceFormat format() const override { return SourceFormat::Jpeg; }

  Decoded<Header> read_header() override {
    if (setjmp(err_.jump)) return failed(err_.hit_end_of_data ? ImageStatus::ReadingHeader : ImageStatus::InvalidData);
    if (more_) stream_.attach(&cinfo_, more_);
    else jpeg_mem_src(&cinfo_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
    jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);  // EXIF
    jpeg_save_markers(&cinfo_, JPEG_APP0 + 2, 0xFFFF);  // ICC profile chunks
    jpeg_read_header(&cinfo_, TRUE);
    if (err_.hit_end_of_data) return failed(ImageStatus::ReadingHeader);
    Header h;
    h.width = cinfo_.image_width;
    h.height = cinfo_.image_height;
    h.bit_depth = cinfo_.data_precision;
    if (const auto exif = exif_block()) h.orientation = exif_orientation(*exif).value_or(1);
    return h;
  }

  Decoded<StoredImage> decode() override { return decode_at_scale(8); }

  // libjpeg scales by M/8 inside its IDCT (1/8 needs only each block's DC): the smallest such
  // size that still covers the wanted one.
  std::optional<Decoded<StoredImage>> decode_reduced(std::uint32_t width, std::uint32_t height) override {
    // Progressive and multi-scan files keep every coefficient of the full image until the last
    // scan: the pixel limit bounds that memory.
    if (jpeg_has_multiple_scans(&cinfo_) &&
        std::uint64_t{cinfo_.image_width} * cinfo_.image_height > kMaxDecodedPixels)
      return failed(ImageStatus::InvalidData);
    unsigned m = 1;
    while (m < 8 && (scaled(cinfo_.image_width, m) < width || scaled(cinfo_.image_height, m) < height)) ++m;
    return decode_at_scale(m);
  }

 private:
  static std::uint64_t scaled(std::uint64_t side, unsigned eighths) { return (side * eighths + 7) / 8; }

  Decoded<StoredImage> decode_at_scale(unsigned eighths) {
    const bool cmyk = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    // The raster is a member: nothing the error jump skips over holds stale state.
    out_.rgba = RgbaImage::uninitialised(static_cast<std::uint32_t>(scaled(cinfo_.image_width, eighths)),
                                         static_cast<std::uint32_t>(scaled(cinfo_.image_height, eighths)));
    if (setjmp(err_.jump)) return failed(err_.hit_end_of_data ? ImageStatus::UnexpectedEof : ImageStatus::InvalidData);
    read_icc();
    if (eighths == 8 && !cmyk && bandable() && decode_bands()) {
      out_.icc_profile = std::move(icc_);
      return std::move(out_);
    }
    cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    cinfo_.scale_num = eighths;
    cinfo_.scale_denom = 8;
    jpeg_start_decompress(&cinfo_);
    if (cinfo_.output_width != out_.rgba.width || cinfo_.output_height != out_.rgba.height ||
        cinfo_.output_components != 4)
      return failed(ImageStatus::InvalidData);
    std::uint8_t* const base = out_.rgba.pixels.data();
    const std::size_t stride = out_.rgba.stride();
    JSAMPROW rows[16];
    while (cinfo_.output_scanline < cinfo_.output_height) {
      if (cancel_requested()) return failed(ImageStatus::Cancelled);
      const JDIMENSION first = cinfo_.output_scanline;
      const JDIMENSION n = std::min<JDIMENSION>(16, cinfo_.output_height - first);
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = base + (first + i) * stride;
      jpeg_read_scanlines(&cinfo_, rows, n);
    }
    if (err_.hit_end_of_data) return failed(ImageStatus::UnexpectedEof);
    if (cmyk) {
      // Adobe's writers store CMYK inverted (0 means full ink); the colour code wants ink amounts.
      colour::cmyk_to_rgba(out_.rgba, cinfo_.saw_Adobe_marker, icc_);
    } else {
      out_.icc_profile = std::move(icc_);
    }
    return std::move(out_);
  }

  // A full-size decode may go in bands: one Huffman-coded scan, whole in memory, grey or YCbCr
  // with full-resolution chroma at most halved each way, large enough to repay the extra readers.
  bool bandable() {
    if (more_ || cinfo_.progressive_mode || cinfo_.arith_code || jpeg_has_multiple_scans(&cinfo_)) return false;
    if (std::uint64_t{cinfo_.image_width} * cinfo_.image_height < kBandedPixels) return false;
    if (cinfo_.jpeg_color_space == JCS_GRAYSCALE) return cinfo_.num_components == 1;
    if (cinfo_.jpeg_color_space != JCS_YCbCr || cinfo_.num_components != 3) return false;
    const jpeg_component_info* c = cinfo_.comp_info;
    return c[0].h_samp_factor <= 2 && c[0].v_samp_factor <= 2 && c[1].h_samp_factor == 1 &&
           c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
  }

  // The raster in bands; false when a band met anything but clean data (or a cancel), and the
  // serial decode is to run instead.
  bool decode_bands() {
    RgbaImage& out = out_.rgba;
    const std::size_t bands = parallel_threads(kMaxBands, double(out.width) * out.height, kPixelsPerBand);
    if (bands < 2) return false;
    const std::vector<JDIMENSION> edges = band_edges(out.height, bands);
    std::mutex mutex;
    std::vector<std::unique_ptr<BandReader>> idle;  // readers at the end of the band they read
    std::atomic<bool> clean{true};
    parallel_for(edges.size() - 1, edges.size() - 1, [&](std::size_t k) {
      if (!clean.load(std::memory_order_relaxed)) return;
      std::unique_ptr<BandReader> reader;
      {
        // Bands start in index order: every idle reader stands at or before this band; the one
        // furthest on has the least to skip.
        std::lock_guard lock(mutex);
        auto best = std::max_element(idle.begin(), idle.end(), [](const auto& a, const auto& b) {
          return a->cinfo.output_scanline < b->cinfo.output_scanline;
        });
        if (best != idle.end()) {
          reader = std::move(*best);
          idle.erase(best);
        }
      }
      if (!reader) reader = std::make_unique<BandReader>();
      if (!read_band(*reader, bytes_, out, edges[k], edges[k + 1])) {
        clean.store(false, std::memory_order_relaxed);
        return;
      }
      std::lock_guard lock(mutex);
      idle.push_back(std::move(reader));
    });
    return clean.load();
  }

  // The first APP1 marker holding EXIF, without its "Exif\0\0" prefix.
  std::optional<ByteView> exif_block() const {
    for (jpeg_saved_marker_ptr m = cinfo_.marker_list; m; m = m->next) {
      const ByteView data(m->data, m->data_length);
      if (m->marker == JPEG_APP0 + 1 && data.size() >= 7 && has_exif_prefix(data))
        return data.subspan(6);
    }
    return std::nullopt;
  }

  void read_icc() {
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(&cinfo_, &data, &length) || !data) return;
    icc_.assign(data, data + length);
    std::free(data);
  }

  ByteView bytes_;
  const ByteSource* more_;
  StreamSource stream_;
  ErrorManager err_{};
  jpeg_decompress_struct cinfo_{};
  Bytes icc_;
  StoredImage out_;
};

}  // namespace

std::vector<std::uint32_t> jpeg_band_edges(std::uint32_t height, std::size_t bands) {
  return band_edges(height, bands);
}

bool decode_jpeg_band(ByteView bytes, RgbaImage& out, std::uint32_t first, std::uint32_t end) {
  BandReader reader;
  return read_band(reader, bytes, out, first, end);
}

std::unique_ptr<Decoder> make_jpeg_decoder(ByteView bytes, const ByteSource* more) {
  return std::make_unique<JpegDecoder>(bytes, more);
}

}  // namespace velmora::imaging::decode
