// HEIC encoding through libheif, opened on demand as the decoder does, for the re-encode path.

#include "metadata/heif_encode.h"

#include "imaging/decode/heif_library.h"

namespace velmora::metadata {

namespace {

using HeifEncodeLibrary = imaging::decode::HeifLibrary;
const HeifEncodeLibrary& library() { return imaging::decode::heif_library(); }

// libheif hands back as user the pointer given to heif_context_write, here the output buffer.
// Appending keeps the result right even if the data arrives in several pieces.
heif_error write_bytes(heif_context*, const void* data, size_t size, void* user) {
  auto* out = static_cast<Bytes*>(user);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Owners of the libheif objects of one encode.
struct Objects {
  // Held by reference, so the library table must outlive this object; the destructor calls through
  // it.
  const HeifEncodeLibrary& lib;
  heif_context* context = nullptr;
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  // Runs on every return from encode_heic, including the early failures, so pointers not yet set
  // are skipped. The context goes last, after the objects used with it.
  ~Objects() {
    if (image) lib.heif_image_release(image);
    if (encoder) lib.heif_encoder_release(encoder);
    if (context) lib.heif_context_free(context);
  }
};

}  // namespace

Result<Bytes> encode_heic(const imaging::RgbaImage& rgba, const imaging::OptionalBytes& icc, int quality) {
  const auto& lib = library();
  constexpr std::string_view kDestination = "cannot create ImageIO destination for public.heic";
  // Must come before the first call, as the library's functions are available only once it has
  // loaded.
  if (!lib.loaded) return fail(std::string(kDestination));
  Objects o{lib};
  o.context = lib.heif_context_alloc();
  if (!o.context) return fail("cannot allocate output buffer");
  if (lib.heif_context_get_encoder_for_format(o.context, heif_compression_HEVC, &o.encoder).code != heif_error_Ok)
    return fail(std::string(kDestination));
  lib.heif_encoder_set_lossy_quality(o.encoder, quality);
  const int w = static_cast<int>(rgba.width), h = static_cast<int>(rgba.height);
  if (lib.heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &o.image).code != heif_error_Ok ||
      lib.heif_image_add_plane(o.image, heif_channel_interleaved, w, h, 8).code != heif_error_Ok)
    return fail("cannot allocate output buffer");
  // libheif may pad its rows, so the plane's stride can exceed the image's: 10 RGBA pixels take 40
  // bytes, but the next row may begin at 48. Hence the copy goes row by row, each side with its
  // own stride.
  int stride = 0;
  std::uint8_t* plane = lib.heif_image_get_plane(o.image, heif_channel_interleaved, &stride);
  if (!plane) return fail("cannot allocate output buffer");
  for (int y = 0; y < h; ++y)
    std::copy_n(rgba.pixels.data() + std::size_t(y) * rgba.stride(), rgba.stride(), plane + std::size_t(y) * stride);
  // Attached before encoding, so that the profile is written with the image.
  if (icc) lib.heif_image_set_raw_color_profile(o.image, "prof", icc->data(), icc->size());
  heif_image_handle* handle = nullptr;
  if (lib.heif_context_encode_image(o.context, o.image, o.encoder, nullptr, &handle).code != heif_error_Ok)
    return fail("failed to finalize public.heic output");
  // Only the handle is released; the encoded image stays in the context, which is written next.
  if (handle) lib.heif_image_handle_release(handle);
  Bytes out;
  heif_writer writer{1, write_bytes};
  if (lib.heif_context_write(o.context, &writer, &out).code != heif_error_Ok)
    return fail("failed to finalize public.heic output");
  // A write that reports success but delivers no bytes counts as a failure.
  if (out.empty()) return fail("empty public.heic output");
  return out;
}

}  // namespace velmora::metadata
