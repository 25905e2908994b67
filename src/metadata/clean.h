#pragma once
// The writing half of the metadata tool: the container rewrites that keep the image data byte
// for byte, the GPS removers, the HEIC and TIFF paths, orientation baking and the clean flow.

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "metadata/bytes.h"
#include "metadata/request.h"

namespace velmora::metadata {

inline constexpr std::size_t kMaxJpegPayload = 65533;

struct RewriteOptions {
  ExifCleanMode mode = ExifCleanMode::All;
  bool keep_icc = true;
  ExifOrientationPolicy orientation_policy = ExifOrientationPolicy::KeepMinimalTag;
  std::uint16_t orientation = 1;

  // The one-tag orientation block replaces the metadata.
  bool minimal_block() const {
    return mode == ExifCleanMode::All && orientation_policy == ExifOrientationPolicy::KeepMinimalTag && orientation != 1;
  }
};

struct Rewritten {
  Bytes bytes;
  bool icc_preserved = false;
  bool lossless = true;
  std::vector<std::string> warnings;
};

Status write_jpeg_segment(Bytes& out, std::uint8_t marker, ByteView payload);
Status write_png_chunk(Bytes& out, std::string_view type, ByteView data);
Bytes minimal_orientation_tiff(std::uint16_t orientation);
Bytes strip_tiff_gps(ByteView block);
std::optional<std::string> strip_xmp_gps(ByteView packet);
bool bytes_contain_gps(ByteView bytes);

Result<Rewritten> clean_jpeg_container(ByteView bytes, const RewriteOptions& options);
Result<Rewritten> clean_png_container(ByteView bytes, const RewriteOptions& options);
Result<Rewritten> clean_webp_container(ByteView bytes, const RewriteOptions& options, std::uint32_t width,
                                       std::uint32_t height);

// HEIC and TIFF: a copy of the image data into a new container without the metadata, or a
// re-encode where the copy is not allowed or fails.
Result<Rewritten> reencode_heic_tiff(ByteView bytes, SourceFormat format, bool has_icc_profile,
                                     const RewriteOptions& options);

Result<Rewritten> bake_orientation(ByteView bytes, SourceFormat format, bool keep_icc);

Result<ExifCleanOutcome> clean_file(const ExifCleanRequest& request);

}  // namespace velmora::metadata
