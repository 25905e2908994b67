// HEIC/HEIF through libheif. libheif applies the container's rotation and mirroring (irot,
// imir) and its crop while decoding, so the pixels arrive upright: the properties report that
// displayed size with orientation 1, and the raster is never turned a second time.

#include <cstring>

#include "imaging/decode/decoder.h"
#include "imaging/decode/heif_library.h"

namespace velmora::imaging::decode {
namespace {

const HeifLibrary& lib() { return heif_library(); }

// Data that runs out takes the status the caller passes, ReadingHeader while opening and
// UnexpectedEof while decoding; any other libheif error is InvalidData.
ImageStatus status_of(const heif_error& e, ImageStatus on_short_data) {
  return e.subcode == heif_suberror_End_of_data ? on_short_data : ImageStatus::InvalidData;
}

// libheif's reader over the rest of a file: it reads the boxes it parses and seeks past the
// image data.
struct FileReader {
  const ByteSource* file;
  // Offset of the next read; seeks set it and full reads advance it.
  std::uint64_t at = 0;
  Bytes scratch{};

  static FileReader& of(void* userdata) { return *static_cast<FileReader*>(userdata); }
  static constexpr heif_reader procs = {
      1,
      [](void* u) -> std::int64_t { return static_cast<std::int64_t>(of(u).at); },
      [](void* data, std::size_t size, void* u) -> int {
        FileReader& r = of(u);
        // A short read counts as a failure, and `at` moves only after a full one, so a failed read
        // leaves the position where it was.
        if (!r.file->read(r.at, size, r.scratch) || r.scratch.size() != size) return 1;
        std::memcpy(data, r.scratch.data(), size);
        r.at += size;
        return 0;
      },
      [](std::int64_t position, void* u) -> int {
        // Refused before the cast, which would turn -1 into an enormous offset.
        if (position < 0) return 1;
        of(u).at = static_cast<std::uint64_t>(position);
        return 0;
      },
      [](std::int64_t target, void* u) -> heif_reader_grow_status {
        // The file is complete already, so there is nothing to wait for: with 1000 bytes, target
        // 1000 is reached and 1001 lies beyond the end.
        return target >= 0 && static_cast<std::uint64_t>(target) <= of(u).file->size() ? heif_reader_grow_status_size_reached
                                                                                          : heif_reader_grow_status_size_beyond_eof;
      },
  };
};

class HeifDecoder final : public Decoder {
 public:
  // Without the library the context stays null, and read_header() fails on that before it calls
  // any library function.
  HeifDecoder(ByteView bytes, const ByteSource* more)
      : bytes_(bytes), reader_{more}, ctx_(lib().loaded ? lib().heif_context_alloc() : nullptr) {}
  ~HeifDecoder() override {
    // Both pointers stay null until libheif has filled them, so a decoder that failed early
    // releases only what it got.
    if (handle_) lib().heif_image_handle_release(handle_);
    if (ctx_) lib().heif_context_free(ctx_);
  }
  SourceFormat format() const override { return SourceFormat::Heic; }

  Decoded<Header> read_header() override {
    if (!ctx_) return failed(ImageStatus::InvalidData);
    // The context keeps referring to reader_ or to the uncopied bytes, so both have to outlive it.
    heif_error e = reader_.file ? lib().heif_context_read_from_reader(ctx_, &FileReader::procs, &reader_, nullptr)
                                : lib().heif_context_read_from_memory_without_copy(ctx_, bytes_.data(), bytes_.size(), nullptr);
    if (e.code != heif_error_Ok) return failed(status_of(e, ImageStatus::ReadingHeader));
    e = lib().heif_context_get_primary_image_handle(ctx_, &handle_);
    if (e.code != heif_error_Ok) return failed(status_of(e, ImageStatus::ReadingHeader));
    Header h;
    h.width = lib().heif_image_handle_get_width(handle_);
    h.height = lib().heif_image_handle_get_height(handle_);
    h.has_alpha = lib().heif_image_handle_has_alpha_channel(handle_) != 0;
    const int bits = lib().heif_image_handle_get_luma_bits_per_pixel(handle_);
    // libheif answers -1 when the depth is unknown; 8 is reported then.
    h.bit_depth = bits > 0 ? bits : 8;
    // Clamped first, since a negative count would become a huge unsigned one.
    h.frame_count = static_cast<std::uint64_t>(std::max(0, lib().heif_context_get_number_of_top_level_images(ctx_)));
    return h;
  }

  // Needs a successful read_header() before it, which sets handle_.
  Decoded<StoredImage> decode() override {
    StoredImage out;
    out.upright = true;
    read_colour(out);
    const bool alpha = lib().heif_image_handle_has_alpha_channel(handle_) != 0;
    heif_decoding_options* options = lib().heif_decoding_options_alloc();
    // Deeper pictures, such as 10-bit ones, are brought down to the one byte a sample that the
    // raster holds.
    if (options) options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    const heif_error e = lib().heif_decode_image(handle_, &image, heif_colorspace_RGB,
                                           alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options);
    if (options) lib().heif_decoding_options_free(options);
    if (e.code != heif_error_Ok || !image) return failed(status_of(e, ImageStatus::UnexpectedEof));
    // Frees the decoded image on every return below, after the rows have been copied out.
    struct Release {
      heif_image* image;
      ~Release() { lib().heif_image_release(image); }
    } release{image};
    const int w = lib().heif_image_get_width(image, heif_channel_interleaved);
    const int h = lib().heif_image_get_height(image, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = lib().heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    // The copy below assumes one byte a sample, so any other depth is refused.
    if (!plane || w <= 0 || h <= 0 || lib().heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved) != 8)
      return failed(ImageStatus::InvalidData);
    out.rgba = RgbaImage::uninitialised(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    for (int y = 0; y < h; ++y) {
      // The library's rows may be padded, so source and raster each step by their own stride.
      const std::uint8_t* src = plane + std::size_t(y) * stride;
      std::uint8_t* dst = out.rgba.pixels.data() + std::size_t(y) * out.rgba.stride();
      if (alpha) {
        std::memcpy(dst, src, std::size_t(w) * 4);
      } else {
        // Three bytes in, four out: pixel 2 is read from bytes 6 to 8 and written to 8 to 11, with
        // full opacity.
        for (int x = 0; x < w; ++x, src += 3, dst += 4) {
          dst[0] = src[0];
          dst[1] = src[1];
          dst[2] = src[2];
          dst[3] = 255;
        }
      }
    }
    // Stays false for a picture without alpha, whatever the handle says.
    out.alpha_premultiplied = alpha && lib().heif_image_handle_is_premultiplied_alpha(handle_);
    return out;
  }

 private:
  void read_colour(StoredImage& out) {
    const heif_color_profile_type type = lib().heif_image_handle_get_color_profile_type(handle_);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
      const std::size_t size = lib().heif_image_handle_get_raw_color_profile_size(handle_);
      out.icc_profile.resize(size);
      // A profile that is empty or cannot be read is dropped, which lets the nclx description
      // below be tried instead.
      if (size == 0 || lib().heif_image_handle_get_raw_color_profile(handle_, out.icc_profile.data()).code != heif_error_Ok)
        out.icc_profile.clear();
    }
    heif_color_profile_nclx* nclx = nullptr;
    // An embedded ICC profile takes precedence: nclx is consulted only when there is none.
    if (out.icc_profile.empty() && lib().heif_image_handle_get_nclx_color_profile(handle_, &nclx).code == heif_error_Ok && nclx) {
      // Display P3 is signalled as SMPTE EG 432-1 primaries; other primaries render as sRGB.
      if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1) out.primaries = SignalledPrimaries::DisplayP3;
      lib().heif_nclx_color_profile_free(nclx);
    }
  }

  ByteView bytes_;
  FileReader reader_;
  heif_context* ctx_ = nullptr;
  heif_image_handle* handle_ = nullptr;
};

}  // namespace

// With `more` null the picture is read from `bytes`; otherwise it is read through `more` and
// `bytes` is not used.
std::unique_ptr<Decoder> make_heif_decoder(ByteView bytes, const ByteSource* more) {
  return std::make_unique<HeifDecoder>(bytes, more);
}

}  // namespace velmora::imaging::decode
