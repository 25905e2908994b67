// TIFF through libtiff's RGBA reader, which handles every photometric interpretation, sample
// size, strip and tile layout. It is asked for the rows as stored (no flipping), so the
// orientation tag, 5 to 8 included, is applied once by the common code; its output carries
// associated (premultiplied) alpha whatever the file stores, and is un-premultiplied there.
// Messages go to a per-file handler, never to the standard error.

#include <bit>
#include <cstring>
#include <mutex>

#include <tiffio.h>

#include "imaging/decode/decoder.h"

namespace velmora::imaging::decode {
namespace {

struct Memory {
  ByteView bytes;
  std::uint64_t at = 0;
  bool ran_out = false;
};

tmsize_t read_proc(thandle_t h, void* out, tmsize_t size) {
  auto* m = static_cast<Memory*>(h);
  if (size < 0) return -1;
  const std::uint64_t left = m->at < m->bytes.size() ? m->bytes.size() - m->at : 0;
  std::uint64_t n = static_cast<std::uint64_t>(size);
  if (n > left) {
    m->ran_out = true;
    n = left;
  }
  if (n) std::memcpy(out, m->bytes.data() + m->at, n);
  m->at += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return -1; }
toff_t seek_proc(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<Memory*>(h);
  std::uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes.size() : 0;
  m->at = base + offset;
  return m->at;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<Memory*>(h)->bytes.size(); }
int map_proc(thandle_t h, void** base, toff_t* size) {
  auto* m = static_cast<Memory*>(h);
  *base = const_cast<std::uint8_t*>(m->bytes.data());
  *size = m->bytes.size();
  return 1;
}
void unmap_proc(thandle_t, void*, toff_t) {}

int quiet_handler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void silence_global_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

class TiffDecoder final : public Decoder {
 public:
  explicit TiffDecoder(ByteView bytes) : memory_{bytes} {}
  ~TiffDecoder() override {
    if (tif_) TIFFClose(tif_);
  }
  SourceFormat format() const override { return SourceFormat::tiff; }

  Decoded<Header> read_header() override {
    silence_global_handlers();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return failed(ImageStatus::invalid_data);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet_handler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet_handler, nullptr);
    tif_ = TIFFClientOpenExt("memory", "rm", &memory_, read_proc, write_proc, seek_proc, close_proc, size_proc,
                             map_proc, unmap_proc, options);
    TIFFOpenOptionsFree(options);
    if (!tif_) return failed(memory_.ran_out ? ImageStatus::reading_header : ImageStatus::invalid_data);
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 8, orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_ORIENTATION, &orientation);
    orientation_ = orientation;
    Header header;
    header.width = w;
    header.height = h;
    header.bit_depth = bits;
    header.orientation = orientation;
    std::uint16_t extra = 0;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tif_, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && kinds)
      for (std::uint16_t i = 0; i < extra; ++i)
        header.has_alpha = header.has_alpha || kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA;
    const tdir_t pages = TIFFNumberOfDirectories(tif_);
    header.frame_count = pages;
    // Counting walks the directory chain; come back to the first image.
    if (!TIFFSetDirectory(tif_, 0)) return failed(ImageStatus::invalid_data);
    return header;
  }

  Decoded<StoredImage> decode() override {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif_, message)) return failed(ImageStatus::invalid_data);
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif_, 0, message)) return failed(ImageStatus::invalid_data);
    struct End {
      TIFFRGBAImage* img;
      ~End() { TIFFRGBAImageEnd(img); }
    } end{&img};
    StoredImage out;
    // Asking for the file's own orientation makes the reader deliver the rows as stored.
    img.req_orientation = orientation_;
    out.rgba = RgbaImage::uninitialised(img.width, img.height);
    // The reader packs each pixel as R | G << 8 | B << 16 | A << 24: R, G, B, A in memory here.
    static_assert(std::endian::native == std::endian::little);
    if (!TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(out.rgba.pixels.data()), img.width, img.height))
      return failed(memory_.ran_out ? ImageStatus::unexpected_eof : ImageStatus::invalid_data);
    if (memory_.ran_out) return failed(ImageStatus::unexpected_eof);
    out.alpha_premultiplied = img.alpha != 0;
    std::uint32_t icc_length = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif_, TIFFTAG_ICCPROFILE, &icc_length, &icc) && icc && icc_length) {
      const auto* p = static_cast<const std::uint8_t*>(icc);
      out.icc_profile.assign(p, p + icc_length);
    }
    return out;
  }

 private:
  Memory memory_;
  TIFF* tif_ = nullptr;
  std::uint16_t orientation_ = ORIENTATION_TOPLEFT;
};

}  // namespace

std::unique_ptr<Decoder> make_tiff_decoder(ByteView bytes) { return std::make_unique<TiffDecoder>(bytes); }

}  // namespace velmora::imaging::decode
