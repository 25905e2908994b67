/*
 * Recognizes an image by its leading bytes and gathers everything an inspection report is built
 * from. inspect_file resolves and reads the path, then hands the bytes to inspect_bytes, which
 * detects the format, runs that format's container scan, probes the pixel facts and reads the
 * EXIF. The results meet in assemble_report. An unrecognized format is an error, while a failed
 * probe or absent EXIF just leaves those parts of the report at their defaults.
 */
#include "metadata/inspect.h"

#include "core/text.h"
#include "imaging/decode.h"
#include "metadata/report.h"
#include "core/paths.h"
#include "core/source_file.h"

namespace velmora::metadata {

namespace {

constexpr std::string_view kHeifBrands[] = {"mif1", "msf1", "heic", "heix", "heif", "hevc", "hevx"};

bool is_heif_brand(ByteView b, std::uint64_t at) {
  for (auto brand : kHeifBrands)
    if (equals_at(b, at, brand)) return true;
  return false;
}

// The major brand sits at byte 8 and the compatible brands start at 16, after the minor version. A
// declared box size of 24 allows checks at 16 and 20; the size is capped at the buffer, so a
// larger claim cannot read past the end.
bool is_heif(ByteView b) {
  if (b.size() < 12 || !equals_at(b, 4, "ftyp")) return false;
  if (is_heif_brand(b, 8)) return true;
  const std::uint64_t box_end = std::min<std::uint64_t>(be32(b.data()), b.size());
  for (std::uint64_t at = 16; at + 4 <= box_end; at += 4)
    if (is_heif_brand(b, at)) return true;
  return false;
}

ExifContainerScan scan_container(SourceFormat format, ByteView bytes) {
  switch (format) {
    case SourceFormat::Jpeg: return scan_jpeg_container(bytes);
    case SourceFormat::Png: return scan_png_container(bytes);
    case SourceFormat::Webp: return scan_webp_container(bytes);
    case SourceFormat::Heic: return scan_heif_container(bytes);
    case SourceFormat::Tiff: return scan_tiff_container(bytes);
  }
  return {};
}

}  // namespace

std::optional<SourceFormat> detect_format(ByteView b) {
  if (b.size() < 3) return std::nullopt;
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return SourceFormat::Jpeg;
  if (b.size() >= 8 && starts_with(b, "\x89PNG\r\n\x1A\n")) return SourceFormat::Png;
  if (b.size() >= 12 && equals_at(b, 0, "RIFF") && equals_at(b, 8, "WEBP")) return SourceFormat::Webp;
  if (b.size() >= 4) {
    // Read big-endian, so the II and MM byte orders give different constants; 2A marks classic
    // TIFF and 2B BigTIFF.
    const std::uint32_t magic = be32(b.data());
    if (magic == 0x49492A00 || magic == 0x49492B00 || magic == 0x4D4D002A || magic == 0x4D4D002B)
      return SourceFormat::Tiff;
  }
  if (is_heif(b)) return SourceFormat::Heic;
  return std::nullopt;
}

Result<ExifInspectReport> inspect_bytes(std::string_view path, ByteView bytes) {
  const auto format = detect_format(bytes);
  if (!format) return fail(std::string(kUnsupportedFormat));
  ExifContainerScan scan = scan_container(*format, bytes);
  ImageFacts facts;
  if (const auto props = imaging::probe_image_bytes(bytes)) {
    facts.width = props->oriented_width;
    facts.height = props->oriented_height;
    facts.orientation = props->orientation;
    facts.bit_depth = props->bit_depth;
  }
  // The container's declared extent stands in when the probe failed or left a side at zero.
  if ((facts.width == 0 || facts.height == 0) && scan.spatial_extent) {
    facts.width = scan.spatial_extent->first;
    facts.height = scan.spatial_extent->second;
  }
  const auto exif = read_file_exif(bytes, *format);
  return assemble_report(path, *format, bytes.size(), facts, std::move(scan), exif ? &*exif : nullptr);
}

Result<ExifInspectReport> inspect_file(const std::string& path) {
  const ResolvedPath resolved = resolve_path(path);
  const Bytes bytes = TRY(read_source(resolved));
  return inspect_bytes(resolved.display, bytes);
}

}  // namespace velmora::metadata
