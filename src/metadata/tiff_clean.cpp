// TIFF without its metadata: the first image's strips or tiles are copied raw into a new file
// that carries only the image-structure tags (and the colour profile), so no pixel is decoded.
// Location-only removal edits the file in place at the byte level and keeps the rest as it was.

#include "metadata/tiff_clean.h"

#include <string>

#include "metadata/clean.h"
#include "metadata/tiff_io.h"

namespace velmora::metadata {

namespace {

// An absent tag counts as success, and only a failed write gives false. T must be the exact type
// libtiff uses for the tag, because the value passes through untyped variable arguments.
template <class T>
bool copy_field(TIFF* in, TIFF* out, ttag_t tag) {
  T v{};
  return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, v);
}

// Handles tags that libtiff returns as a 32-bit count and a pointer. The data stays owned by the
// input handle and is copied when set, so nothing is freed here.
bool copy_counted(TIFF* in, TIFF* out, ttag_t tag) {
  std::uint32_t count = 0;
  void* data = nullptr;
  return !TIFFGetField(in, tag, &count, &data) || TIFFSetField(out, tag, count, data);
}

// Once a tag cannot be written, ok stays false and no further tag is set. Tags not named here,
// such as the orientation, are left behind, which is how the metadata drops out.
bool copy_structure(TIFF* in, TIFF* out) {
  bool ok = true;
  const bool tiled = TIFFIsTiled(in);
  for (ttag_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH}) ok = ok && copy_field<std::uint32_t>(in, out, tag);
  if (tiled)
    ok = ok && copy_field<std::uint32_t>(in, out, TIFFTAG_TILEWIDTH) && copy_field<std::uint32_t>(in, out, TIFFTAG_TILELENGTH);
  else
    ok = ok && copy_field<std::uint32_t>(in, out, TIFFTAG_ROWSPERSTRIP);
  // These must precede the tags below: libtiff checks extra samples against the samples per pixel
  // and sizes the colour map from the bits per sample, so 8 bits means 256 entries per channel.
  for (ttag_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC, TIFFTAG_SAMPLESPERPIXEL,
                     TIFFTAG_PLANARCONFIG, TIFFTAG_FILLORDER, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_SAMPLEFORMAT,
                     TIFFTAG_INKSET, TIFFTAG_YCBCRPOSITIONING})
    ok = ok && copy_field<std::uint16_t>(in, out, tag);
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetField(in, TIFFTAG_COMPRESSION, &compression);
  // The raw data keeps the differencing done before compression, so without this tag a reader
  // would decode wrong values. Compression has to be set first, since its codec defines the tag.
  if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE)
    ok = ok && copy_field<std::uint16_t>(in, out, TIFFTAG_PREDICTOR);
  for (ttag_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) ok = ok && copy_field<float>(in, out, tag);
  std::uint16_t extra = 0, *extra_types = nullptr;
  if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extra, &extra_types)) ok = ok && TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extra, extra_types);
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue)) ok = ok && TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
  std::uint16_t sub_h = 0, sub_v = 0;
  if (TIFFGetField(in, TIFFTAG_YCBCRSUBSAMPLING, &sub_h, &sub_v)) ok = ok && TIFFSetField(out, TIFFTAG_YCBCRSUBSAMPLING, sub_h, sub_v);
  float* reference = nullptr;
  if (TIFFGetField(in, TIFFTAG_REFERENCEBLACKWHITE, &reference)) ok = ok && TIFFSetField(out, TIFFTAG_REFERENCEBLACKWHITE, reference);
  ok = ok && copy_counted(in, out, TIFFTAG_JPEGTABLES) && copy_counted(in, out, TIFFTAG_ICCPROFILE);
  return ok;
}

// The bytes move still compressed and keep their index, so copy_structure must already have given
// the output the same layout and compression.
bool copy_raw_data(TIFF* in, TIFF* out) {
  const bool tiled = TIFFIsTiled(in);
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
  std::uint64_t* sizes = nullptr;
  if (!TIFFGetField(in, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &sizes) || !sizes) return false;
  std::vector<std::uint8_t> buffer;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Refuses a strip or tile above 2 GiB before the buffer grows to a size that the file itself
    // declares.
    if (sizes[i] > (std::uint64_t{1} << 31)) return false;
    buffer.resize(sizes[i]);
    const tmsize_t n = tiled ? TIFFReadRawTile(in, i, buffer.data(), tmsize_t(buffer.size()))
                             : TIFFReadRawStrip(in, i, buffer.data(), tmsize_t(buffer.size()));
    if (n < 0) return false;
    const tmsize_t w = tiled ? TIFFWriteRawTile(out, i, buffer.data(), n) : TIFFWriteRawStrip(out, i, buffer.data(), n);
    if (w != n) return false;
  }
  return true;
}

// The bytes of IFD0's XMP tag, when it has one inside the file.
std::optional<std::pair<std::uint64_t, std::uint64_t>> xmp_range(ByteView b) {
  const auto e = tiff_header(b);
  if (!e) return std::nullopt;
  const std::uint64_t ifd = e->u32(b.data() + 4);
  if (!fits(ifd, 2, b.size())) return std::nullopt;
  const std::uint64_t n = e->u16(b.data() + ifd);
  // Entries are 12 bytes each after a 2-byte count: with the directory at 8, entry 3 starts at 8 +
  // 2 + 36 = 46. A count larger than the file can hold ends the loop at the last entry that fits.
  for (std::uint64_t i = 0; i < n && fits(ifd + 2 + 12 * i, 12, b.size()); ++i) {
    const std::uint8_t* p = b.data() + ifd + 2 + 12 * i;
    if (e->u16(p) != 0x02BC) continue;
    const std::uint64_t size = std::uint64_t{tiff_type_size(e->u16(p + 2))} * e->u32(p + 4);
    // A value of at most 4 bytes sits in the entry itself, 8 bytes in; a longer one is reached
    // through the offset stored there.
    const std::uint64_t offset = size <= 4 ? ifd + 2 + 12 * i + 8 : e->u32(p + 8);
    if (fits(offset, size, b.size())) return std::pair{offset, size};
  }
  return std::nullopt;
}

}  // namespace

// Both TiffMemory objects are declared outside the block because the handles point at them until
// they close.
std::optional<Bytes> copy_tiff_without_metadata(ByteView bytes, std::uint16_t orientation) {
  TiffMemory in_memory{bytes};
  TiffMemory out_memory;
  {
    TiffHandle in = open_tiff(in_memory, "rm");
    if (!in) return std::nullopt;
    // Classic TIFF offsets are 32 bits wide, so an input above 4,026,531,840 bytes is written as
    // BigTIFF, which leaves some room below the 4 GiB limit.
    TiffHandle out = open_tiff(out_memory, bytes.size() > 0xF0000000u ? "w8" : "w");
    if (!out) return std::nullopt;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(in.get(), TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_OJPEG) return std::nullopt;  // libtiff cannot write it
    if (!copy_structure(in.get(), out.get())) return std::nullopt;
    // Orientation 1 is the TIFF default, so leaving the tag out means the same.
    if (orientation != 1 && !TIFFSetField(out.get(), TIFFTAG_ORIENTATION, orientation)) return std::nullopt;
    if (!copy_raw_data(in.get(), out.get()) || !TIFFWriteDirectory(out.get())) return std::nullopt;
  }  // closing flushes the writer
  // Tested only after the block, because errors raised while the writer closes also set the flag.
  if (in_memory.failed || out_memory.failed || out_memory.sink.empty()) return std::nullopt;
  return std::move(out_memory.sink);
}

// No byte is inserted or removed in the XMP step, so the offsets stored elsewhere in the file stay
// valid.
Bytes tiff_without_gps(ByteView bytes) {
  Bytes out = strip_tiff_gps(bytes);
  if (const auto range = xmp_range(out)) {
    const auto [offset, size] = *range;
    const ByteView packet = ByteView(out).subspan(offset, size);
    if (bytes_contain_gps(packet)) {
      // The packet keeps its length: a cleaned packet is padded with spaces, one that cannot be
      // cleaned is blanked whole.
      std::string cleaned = strip_xmp_gps(packet).value_or(std::string());
      // A 3000-byte packet cleaned to 2800 bytes gets 200 spaces, so the tag's stored count still
      // matches.
      cleaned.resize(size, ' ');
      std::copy(cleaned.begin(), cleaned.end(), out.begin() + offset);
    }
  }
  return out;
}

Result<Bytes> encode_tiff(const imaging::RgbaImage& image, const imaging::OptionalBytes& icc) {
  bool opaque = true;
  // Looks at alpha bytes only and stops at the first that is not 255; a fully opaque image is then
  // stored with three channels.
  for (std::size_t i = 3; i < image.pixels.size() && opaque; i += 4) opaque = image.pixels[i] == 255;
  const std::uint16_t channels = opaque ? 3 : 4;
  TiffMemory memory;
  {
    TiffHandle out = open_tiff(memory, "w");
    if (!out) return fail("cannot create ImageIO destination for public.tiff");
    TIFF* t = out.get();
    // Results of the set calls are not tested one by one: an error libtiff reports reaches
    // memory.failed, which is checked after closing.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The default is worked out from the row size, so width, bits and samples must be set before
    // it.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    if (!opaque) {
      // Marks the fourth channel as alpha that has not been multiplied into the colours.
      const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (icc) TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc->size()), icc->data());
    std::vector<std::uint8_t> row(std::size_t{image.width} * channels);
    for (std::uint32_t y = 0; y < image.height; ++y) {
      const std::uint8_t* src = image.pixels.data() + y * image.stride();
      // Packs the 4-byte source pixels: with three channels, pixel 2 is read at byte 8 and written
      // at byte 6.
      for (std::uint32_t x = 0; x < image.width; ++x)
        std::copy_n(src + 4 * x, channels, row.data() + std::size_t{x} * channels);
      if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return fail("failed to finalize public.tiff output");
    }
    if (!TIFFWriteDirectory(t)) return fail("failed to finalize public.tiff output");
  }
  if (memory.failed) return fail("failed to finalize public.tiff output");
  if (memory.sink.empty()) return fail("empty public.tiff output");
  return std::move(memory.sink);
}

}  // namespace velmora::metadata
