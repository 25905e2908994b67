// HEIC and TIFF: the image data is copied into a new container without the metadata where
// that is allowed and possible; otherwise the first image is decoded and encoded again.

#include "imaging/decode.h"
#include "metadata/clean.h"
#include "metadata/heic_clean.h"
#include "metadata/heif_encode.h"
#include "metadata/tiff_clean.h"

namespace velmora::metadata {

namespace {

constexpr int kHeicQuality = 95;

Result<std::optional<Bytes>> lossless_copy(ByteView bytes, SourceFormat format, const RewriteOptions& o) {
  const bool gps_only = o.mode == ExifCleanMode::GpsOnly;
  if (format == SourceFormat::Heic) return heic_without_metadata(bytes, gps_only);
  if (gps_only) return std::optional<Bytes>{tiff_without_gps(bytes)};
  return copy_tiff_without_metadata(bytes, o.orientation);
}

}  // namespace

Result<Rewritten> reencode_heic_tiff(ByteView bytes, SourceFormat format, bool has_icc_profile,
                                     const RewriteOptions& o) {
  const bool bake = o.mode == ExifCleanMode::All && o.orientation_policy == ExifOrientationPolicy::BakePixels &&
                    o.orientation != 1;
  if (o.keep_icc && !bake) {
    if (auto copy = TRY(lossless_copy(bytes, format, o))) {
      Rewritten r;
      r.bytes = std::move(*copy);
      r.icc_preserved = has_icc_profile;
      return r;
    }
  }
  // The decoder hands back upright pixels: a re-encoded file needs no orientation tag.
  auto decoded = imaging::decode_image_bytes(bytes, true);
  if (!decoded) return fail("cannot decode image frame via macOS ImageIO");
  imaging::OptionalBytes icc;
  if (o.keep_icc && decoded->icc_profile) icc = std::move(decoded->icc_profile);
  Rewritten r;
  r.icc_preserved = icc.has_value();
  if (format == SourceFormat::Heic) {
    r.bytes = TRY(encode_heic(decoded->rgba, icc, kHeicQuality));
    r.lossless = false;
    r.warnings.push_back("heicReencoded");
  } else {
    r.bytes = TRY(encode_tiff(decoded->rgba, icc));
  }
  return r;
}

}  // namespace velmora::metadata
