// TIFF through libtiff's RGBA reader, which handles every photometric interpretation, sample
// size, strip and tile layout. It is asked for the rows as stored (no flipping), so the
// orientation tag, 5 to 8 included, is applied once by the common code; its output carries
// associated (premultiplied) alpha whatever the file stores, and is un-premultiplied there.
// Messages go to a per-file handler, never to the standard error.

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include <tiffio.h>

#include "imaging/area_reduce.h"
#include "imaging/decode/decoder.h"

namespace velmora::imaging::decode {
namespace {

// The file for libtiff's client procedures: the bytes in memory, or, with `more`, read on demand
// (only the directories a header needs are then read, wherever they lie).
struct Memory {
  ByteView bytes;
  const ByteSource* more = nullptr;
  std::uint64_t at = 0;
  bool ran_out = false;
  Bytes scratch{};
  std::uint64_t size() const { return more ? more->size() : bytes.size(); }
};

tmsize_t read_proc(thandle_t h, void* out, tmsize_t size) {
  auto* m = static_cast<Memory*>(h);
  if (size < 0) return -1;
  const std::uint64_t left = m->at < m->size() ? m->size() - m->at : 0;
  std::uint64_t n = static_cast<std::uint64_t>(size);
  if (n > left) {
    m->ran_out = true;
    n = left;
  }
  if (m->more && n) {
    if (!m->more->read(m->at, static_cast<std::size_t>(n), m->scratch)) return -1;
    if (m->scratch.size() < n) m->ran_out = true;
    n = m->scratch.size();
    std::memcpy(out, m->scratch.data(), n);
  } else if (n) {
    std::memcpy(out, m->bytes.data() + m->at, n);
  }
  m->at += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return -1; }
toff_t seek_proc(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<Memory*>(h);
  std::uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size() : 0;
  m->at = base + offset;
  return m->at;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<Memory*>(h)->size(); }
int map_proc(thandle_t h, void** base, toff_t* size) {
  auto* m = static_cast<Memory*>(h);
  if (m->more) return 0;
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
  TiffDecoder(ByteView bytes, const ByteSource* more) : memory_{bytes, more} {}
  ~TiffDecoder() override {
    if (tif_) TIFFClose(tif_);
  }
  SourceFormat format() const override { return SourceFormat::Tiff; }

  Decoded<Header> read_header() override {
    silence_global_handlers();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return failed(ImageStatus::InvalidData);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet_handler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet_handler, nullptr);
    tif_ = TIFFClientOpenExt("memory", "rm", &memory_, read_proc, write_proc, seek_proc, close_proc, size_proc,
                             map_proc, unmap_proc, options);
    TIFFOpenOptionsFree(options);
    if (!tif_) return failed(memory_.ran_out ? ImageStatus::ReadingHeader : ImageStatus::InvalidData);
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
    if (!TIFFSetDirectory(tif_, 0)) return failed(ImageStatus::InvalidData);
    return header;
  }

  Decoded<StoredImage> decode() override {
    RgbaReader reader(tif_, orientation_);
    if (!reader.ok) return failed(ImageStatus::InvalidData);
    TIFFRGBAImage& img = reader.img;
    StoredImage out;
    out.rgba = RgbaImage::uninitialised(img.width, img.height);
    // The reader packs each pixel as R | G << 8 | B << 16 | A << 24: R, G, B, A in memory here.
    static_assert(std::endian::native == std::endian::little);
    if (!TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(out.rgba.pixels.data()), img.width, img.height))
      return failed(memory_.ran_out ? ImageStatus::UnexpectedEof : ImageStatus::InvalidData);
    if (memory_.ran_out) return failed(ImageStatus::UnexpectedEof);
    out.alpha_premultiplied = img.alpha != 0;
    out.icc_profile = icc_profile();
    return out;
  }

  // Band by band (a strip or a row of tiles at a time, so each is decoded once) into the
  // reducer. The reader's output is premultiplied, which the reducer takes as it is.
  std::optional<Decoded<StoredImage>> decode_reduced(std::uint32_t width, std::uint32_t height) override {
    RgbaReader reader(tif_, orientation_);
    if (!reader.ok) return failed(ImageStatus::InvalidData);
    TIFFRGBAImage& img = reader.img;
    std::uint32_t band = 0;
    if (TIFFIsTiled(tif_)) TIFFGetField(tif_, TIFFTAG_TILELENGTH, &band);
    else TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &band);
    band = std::clamp<std::uint32_t>(band, 1, img.height);
    if (std::uint64_t{band} * img.width > kMaxBandPixels) return std::nullopt;
    AreaReducer reducer(img.width, img.height, width, height, true);
    PixelBytes buffer(std::size_t{band} * img.width * 4);
    static_assert(std::endian::native == std::endian::little);
    for (std::uint32_t row = 0; row < img.height; row += band) {
      const std::uint32_t rows = std::min(band, img.height - row);
      img.row_offset = static_cast<int>(row);
      if (!TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(buffer.data()), img.width, rows) || memory_.ran_out)
        return failed(memory_.ran_out ? ImageStatus::UnexpectedEof : ImageStatus::InvalidData);
      reducer.push_rows(buffer.data(), std::size_t{img.width} * 4, rows);
    }
    StoredImage out;
    out.rgba = reducer.take();
    out.icc_profile = icc_profile();
    return out;
  }

 private:
  // libtiff's RGBA reader over the current image, ended with the object. Asked for the file's
  // own orientation, it delivers the rows as stored.
  struct RgbaReader {
    TIFFRGBAImage img{};
    bool ok = false;
    RgbaReader(TIFF* tif, std::uint16_t orientation) {
      char message[1024] = {};
      ok = TIFFRGBAImageOK(tif, message) && TIFFRGBAImageBegin(&img, tif, 0, message);
      if (ok) img.req_orientation = orientation;
    }
    ~RgbaReader() {
      if (ok) TIFFRGBAImageEnd(&img);
    }
    RgbaReader(const RgbaReader&) = delete;
    RgbaReader& operator=(const RgbaReader&) = delete;
  };

  // A band taller than this (one strip holding the whole image, say) is decoded in full instead.
  static constexpr std::uint64_t kMaxBandPixels = 16u << 20;

  Bytes icc_profile() {
    std::uint32_t length = 0;
    void* icc = nullptr;
    if (!TIFFGetField(tif_, TIFFTAG_ICCPROFILE, &length, &icc) || !icc || !length) return {};
    const auto* p = static_cast<const std::uint8_t*>(icc);
    return Bytes(p, p + length);
  }

  Memory memory_;
  TIFF* tif_ = nullptr;
  std::uint16_t orientation_ = ORIENTATION_TOPLEFT;
};

}  // namespace

std::unique_ptr<Decoder> make_tiff_decoder(ByteView bytes, const ByteSource* more) {
  return std::make_unique<TiffDecoder>(bytes, more);
}

}  // namespace velmora::imaging::decode
