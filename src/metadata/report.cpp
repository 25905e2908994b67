/*
 * Merges the container scan, the image facts and the decoded EXIF into one inspection report.
 * assemble_report copies the facts and scan results first, then read_exif_part lists the raw tags,
 * fills the GPS, camera, date and software groups and returns its findings as an ExifPart. Those
 * findings and the scan together decide the risk flags. Order matters: the file rows read the
 * orientation and thumbnail fields that the EXIF pass may set, and the flags need the finished
 * parameter group.
 */
#include "metadata/report.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/text.h"

namespace velmora::metadata {

namespace {

using C = ExifContext;

// Ties one EXIF field of IFD 0 to a report row. Rows come out in table order, and a field that is
// absent or displays as empty gives no row.
struct Row {
  std::string_view key, raw_name;
  std::uint16_t tag;
  ExifContext context;
  bool sensitive;
};

constexpr Row kCameraRows[] = {
    {"camera.make", "Make", 0x010F, C::Tiff, false},
    {"camera.model", "Model", 0x0110, C::Tiff, false},
    {"camera.lensMake", "LensMake", 0xA433, C::Exif, false},
    {"camera.lensModel", "LensModel", 0xA434, C::Exif, false},
    {"camera.focalLength", "FocalLength", 0x920A, C::Exif, false},
    {"camera.focalLength35mm", "FocalLengthIn35mmFilm", 0xA405, C::Exif, false},
    {"camera.aperture", "FNumber", 0x829D, C::Exif, false},
    {"camera.shutter", "ExposureTime", 0x829A, C::Exif, false},
    {"camera.iso", "PhotographicSensitivity", 0x8827, C::Exif, false},
    {"camera.exposureBias", "ExposureBiasValue", 0x9204, C::Exif, false},
    {"camera.meteringMode", "MeteringMode", 0x9207, C::Exif, false},
    {"camera.flash", "Flash", 0x9209, C::Exif, false},
    {"camera.whiteBalance", "WhiteBalance", 0xA403, C::Exif, false},
    {"camera.bodySerial", "BodySerialNumber", 0xA431, C::Exif, true},
    {"camera.lensSerial", "LensSerialNumber", 0xA435, C::Exif, true},
};

constexpr Row kDateRows[] = {
    {"datetime.original", "DateTimeOriginal", 0x9003, C::Exif, true},
    {"datetime.digitized", "DateTimeDigitized", 0x9004, C::Exif, false},
    {"datetime.modified", "DateTime", 0x0132, C::Tiff, false},
    {"datetime.timezone", "OffsetTimeOriginal", 0x9011, C::Exif, false},
};
constexpr Row kSoftwareRows[] = {
    {"software.name", "Software", 0x0131, C::Tiff, false},
    {"software.artist", "Artist", 0x013B, C::Tiff, true},
    {"software.copyright", "Copyright", 0x8298, C::Tiff, false},
    {"software.description", "ImageDescription", 0x010E, C::Tiff, false},
};

// Tags that describe how the pixels are stored. They do not count as removable metadata, so a
// block holding nothing but orientation (0x0112), like the one the cleaner writes, does not by
// itself make a file look uncleaned.
constexpr std::uint16_t kStructuralTiff[] = {0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0111, 0x0112,
                                             0x0115, 0x0116, 0x0117, 0x011A, 0x011B, 0x011C, 0x0128};

bool is_structural(const ExifField& f) {
  if (f.context == C::Tiff) return std::find(std::begin(kStructuralTiff), std::end(kStructuralTiff), f.tag) != std::end(kStructuralTiff);
  // The EXIF pixel width and height are treated as structure too.
  return f.context == C::Exif && (f.tag == 0xA002 || f.tag == 0xA003);
}

// The IFD number is tested before the context, so any field of the second IFD is labelled IFD1,
// whatever its context.
std::string raw_ifd(const ExifField& f) {
  if (f.ifd == 1) return "IFD1";
  if (f.ifd >= 2) return "IFD";
  if (f.context == C::Gps) return "GPS";
  if (f.context == C::Interop) return "Interop";
  if (f.context == C::Tiff && f.tag > 0x8299) return "Exif";
  return "IFD0";
}

// Indexed by the enum value, so the names must stay in the declaration order of SourceFormat, and
// a new format needs a name here.
std::string_view format_name(SourceFormat f) {
  static constexpr std::string_view names[] = {"JPEG", "PNG", "WebP", "HEIC", "TIFF"};
  return names[static_cast<int>(f)];
}

std::string orientation_text(std::uint16_t o) {
  static constexpr std::string_view names[] = {"1 (Normal)", "2 (Flip Horizontal)", "3 (Rotate 180°)",
                                               "4 (Flip Vertical)", "5 (Transpose)", "6 (Rotate 90° CW)",
                                               "7 (Transverse)", "8 (Rotate 270° CW)"};
  // Values outside 1 to 8 are shown as the plain number, so 0 gives "0".
  if (o >= 1 && o <= 8) return std::string(names[o - 1]);
  return std::to_string(o);
}

// Zero counts as north, and as east below.
char lat_letter(double v) { return v < 0 ? 'S' : 'N'; }
char lon_letter(double v) { return v < 0 ? 'W' : 'E'; }

// Everything the EXIF block contributes.
struct ExifPart {
  // The first four feed the risk flags; outside_structure only affects has_removable_all.
  bool gps_data = false, device = false, datetime = false, software = false, outside_structure = false;
  std::optional<ExifFieldItem> ai_comment;
  std::string color_space;
};

// Reads the GPS fields of IFD 0. Coordinates need both latitude and longitude, while altitude,
// direction and time are reported independently, so a file can show a GPS time and no position.
void read_gps(const ExifData& d, ExifInspectReport& r, ExifPart& part) {
  auto gps = [&](std::uint16_t tag) { return d.find(0, C::Gps, tag); };
  auto display = [&](std::uint16_t tag) -> std::optional<std::string> {
    if (const auto* f = gps(tag)) return field_display_text(*f, d);
    return std::nullopt;
  };
  std::optional<double> lat, lon, alt;
  // The hemisphere text comes from the neighbouring reference tag and may be absent.
  if (const auto* f = gps(2)) lat = gps_coordinate_degrees(*f, d, display(1));
  if (const auto* f = gps(4)) lon = gps_coordinate_degrees(*f, d, display(3));
  if (const auto* f = gps(6); f && f->type == 5 && f->count >= 1) {
    // The condition above admits only a RATIONAL with at least one value, which the unchecked
    // dereference relies on.
    const auto q = d.rational(*f, 0);
    const double v = q->first / q->second;
    if (std::isfinite(v)) {
      const auto* ref = gps(5);
      // A reference of 1 means below sea level: 12.5 becomes -12.5. Taking the absolute value
      // first keeps the result negative even if v already is.
      alt = (ref && d.uint_value(*ref) == 1u) ? -std::abs(v) : v;
    }
  }
  const auto date = display(0x1D), time = display(7);
  std::optional<std::string> stamp;
  // The time is labelled UTC, as GPS time is recorded that way; a date with no time carries no
  // zone.
  if (date && time) stamp = fmt::format("{} {} UTC", *date, *time);
  else if (time) stamp = fmt::format("{} UTC", *time);
  else if (date) stamp = *date;
  const auto direction = display(0x11);

  if (lat && lon) {
    ExifGpsInfo info;
    info.latitude = *lat;
    info.longitude = *lon;
    // The summary drops the sign and relies on the letter, while the single rows below show both:
    // -33.8568 reads "33.85680° S" here and "-33.856800° (S)" there.
    info.formatted = fmt::format("{:.5f}° {}, {:.5f}° {}", std::abs(*lat), lat_letter(*lat), std::abs(*lon), lon_letter(*lon));
    info.altitude_meters = alt;
    info.timestamp_utc = stamp;
    r.groups.gps.push_back({"gps.coordinates", "GPSCoordinates", info.formatted, true});
    r.groups.gps.push_back({"gps.latitude", "GPSLatitude", fmt::format("{:.6f}° ({})", *lat, lat_letter(*lat)), true});
    r.groups.gps.push_back({"gps.longitude", "GPSLongitude", fmt::format("{:.6f}° ({})", *lon, lon_letter(*lon)), true});
    r.gps = std::move(info);
  }
  if (alt) r.groups.gps.push_back({"gps.altitude", "GPSAltitude", fmt::format("{:.1f} m", *alt), true});
  if (direction) r.groups.gps.push_back({"gps.direction", "GPSImgDirection", *direction + "°"});
  if (stamp) r.groups.gps.push_back({"gps.timestamp", "GPSTimeStamp", *stamp, true});
  bool any_gps_field = false;
  // Any GPS field in IFD 0 counts, even one that gives no row, so has_gps can be true while r.gps
  // stays empty.
  for (const auto& f : d.fields) any_gps_field |= (f.ifd == 0 && f.context == C::Gps);
  part.gps_data = (lat && lon) || any_gps_field || alt || direction || stamp;
}

// Sets a flag only where a row or the separate AI comment was produced, so a field that displays
// as empty raises no risk.
void read_rows(const ExifData& d, ExifInspectReport& r, ExifPart& part) {
  for (const auto& row : kCameraRows) {
    const auto* f = d.find(0, row.context, row.tag);
    if (!f) continue;
    std::string text = field_display_with_unit(*f, d);
    if (text.empty()) continue;
    r.groups.camera.push_back({std::string(row.key), std::string(row.raw_name), std::move(text), row.sensitive});
    part.device = true;
  }
  // The maker note is reported by presence alone; its size appears in the raw tags.
  if (d.find(0, C::Exif, 0x927C)) {
    r.groups.camera.push_back({"camera.makerNote", "MakerNote", "Present", true});
    part.device = true;
  }
  auto text_row = [&](const Row& row, bool& flag) {
    const auto* f = d.find(0, row.context, row.tag);
    if (!f) return;
    const std::string text = field_display_text(*f, d);
    if (text.empty()) return;
    // Whether the text is multiline is judged on the full text, before the cut, so a truncated
    // value keeps its layout.
    r.groups.datetime_software.push_back({std::string(row.key), std::string(row.raw_name), truncate_report_text(text),
                                         row.sensitive, is_multiline(text)});
    flag = true;
  };
  for (const auto& row : kDateRows) text_row(row, part.datetime);
  for (const auto& row : kSoftwareRows) text_row(row, part.software);
  if (const auto* f = d.find(0, C::Exif, 0x9286)) {
    const std::string text = field_display_text(*f, d);
    if (!text.empty()) {
      // A comment recognized as generation parameters moves to the AI group and leaves the
      // software flag alone; any other text becomes a software row.
      if (detect_ai_parameters("usercomment", text)) {
        part.ai_comment = ExifFieldItem{"ai.userComment", "UserComment", truncate_report_text(text), true, true};
      } else {
        r.groups.datetime_software.push_back(
            {"software.userComment", "UserComment", truncate_report_text(text), false, is_multiline(text)});
        part.software = true;
      }
    }
  }
  // Returned through part because the file rows are built after this pass.
  if (const auto* f = d.find(0, C::Exif, 0xA001)) part.color_space = field_display_text(*f, d);
}

ExifPart read_exif_part(const ExifData& d, ExifInspectReport& r) {
  ExifPart part;
  // An orientation of 1 may just mean the probe found none, so EXIF can replace it. Any other
  // probed value wins: a probed 6 stays 6 even if the tag says 3.
  if (r.orientation == 1)
    if (const auto* f = d.find(0, C::Tiff, 0x0112))
      if (const auto v = d.uint_value(*f); v && *v >= 1 && *v <= 8) r.orientation = static_cast<std::uint16_t>(*v);
  for (const auto& f : d.fields) {
    // The maker note's count equals its size in bytes for the BYTE and UNDEFINED types (1 and 7),
    // so the note is summarized by that number instead of being printed.
    std::string value = (f.context == C::Exif && f.tag == 0x927C)
                            ? fmt::format("{} bytes (binary)", (f.type == 1 || f.type == 7) ? f.count : 0)
                            : truncate_report_text(field_display_with_unit(f, d));
    r.raw_tags.push_back({raw_ifd(f), fmt::format("0x{:04X}", f.tag), exif_tag_name(f), std::move(value)});
    if (!is_structural(f)) part.outside_structure = true;
  }
  // A nonzero length in IFD 1 proves a thumbnail and gives its size. With no usable length, an
  // offset tag alone still reports one, and the size stays unset.
  if (const auto* len = d.find(1, C::Tiff, 0x0202); len && d.uint_value(*len).value_or(0) != 0) {
    r.has_embedded_thumbnail = true;
    r.embedded_thumbnail_bytes = *d.uint_value(*len);
  } else if (d.find(1, C::Tiff, 0x0201)) {
    r.has_embedded_thumbnail = true;
  }
  read_gps(d, r, part);
  read_rows(d, r, part);
  return part;
}

std::optional<std::string> camera_summary(const ExifData* d) {
  if (!d) return std::nullopt;
  auto text = [&](std::uint16_t tag, ExifContext c) -> std::string {
    const auto* f = d->find(0, c, tag);
    return f ? field_display_with_unit(*f, *d) : std::string();
  };
  const std::string make = text(0x010F, C::Tiff), model = text(0x0110, C::Tiff);
  if (make.empty() && model.empty()) return std::nullopt;
  // With one name missing, the other is returned alone, without the lens settings.
  if (make.empty() || model.empty()) return make.empty() ? model : make;
  // Many models already repeat the maker, compared here without regard to case: make "Abc" with
  // model "ABC 100" gives "ABC 100", with model "100" it gives "Abc 100". The local lambda is also
  // called text, but a name before :: can only find the namespace.
  const std::string name = text::ascii_lower(model).starts_with(text::ascii_lower(make)) ? model : make + " " + model;
  std::vector<std::string> settings;
  // Focal length comes before aperture; either may be missing.
  for (auto s : {text(0x920A, C::Exif), text(0x829D, C::Exif)})
    if (!s.empty()) settings.push_back(s);
  if (settings.empty()) return name;
  return fmt::format("{} · {}", name, fmt::join(settings, " "));
}

// Reads fields of r that assemble_report and the EXIF pass must have filled already. Zero stands
// for unknown in the dimensions and the bit depth, and the row is then left out.
void file_color_items(const ExifInspectReport& r, std::uint8_t bit_depth, const std::string& color_space,
                      std::vector<ExifFieldItem>& out) {
  const std::string name(format_name(r.format));
  out.push_back({"file.format", "Format", r.is_animated ? name + " (Animated)" : name});
  if (r.width && r.height) out.push_back({"file.dimensions", "Dimensions", fmt::format("{} × {} px", r.width, r.height)});
  out.push_back({"file.orientation", "Orientation", orientation_text(r.orientation)});
  if (bit_depth) out.push_back({"file.bitDepth", "BitDepth", fmt::format("{}-bit", bit_depth)});
  if (!color_space.empty()) out.push_back({"file.colorSpace", "ColorSpace", color_space});
  // The size is shown even when the profile has no readable name.
  if (r.has_icc_profile)
    out.push_back({"file.iccProfile", "ICCProfile",
                   r.icc_profile_name ? fmt::format("{} ({} B)", *r.icc_profile_name, r.icc_bytes)
                                    : fmt::format("Embedded ({} B)", r.icc_bytes)});
  if (r.has_embedded_thumbnail)
    out.push_back({"file.embeddedThumbnail", "IFD1:Thumbnail",
                   r.embedded_thumbnail_bytes ? fmt::format("Present ({} B)", r.embedded_thumbnail_bytes) : "Present", true});
}

}  // namespace

// Takes the scan by value so its item lists can be moved out; the members read after that are ones
// not moved. A null exif leaves every EXIF finding at its default, and the report rests on the
// scan and facts alone.
ExifInspectReport assemble_report(std::string_view path, SourceFormat format, std::uint64_t size, ImageFacts facts,
                                  ExifContainerScan scan, const ExifData* exif) {
  ExifInspectReport r;
  r.path = std::string(path);
  r.format = format;
  r.width = facts.width;
  r.height = facts.height;
  r.orientation = facts.orientation;
  r.size_bytes = size;
  r.metadata_bytes = scan.metadata_bytes;
  r.has_icc_profile = scan.has_profile;
  r.icc_profile_name = scan.profile_name;
  r.icc_bytes = scan.profile_bytes;
  r.is_animated = scan.animated;

  ExifPart part;
  if (exif) part = read_exif_part(*exif, r);
  // Text found in the container raises the same flag as the EXIF software fields.
  if (part.software || scan.text_metadata) part.software = true;
  r.groups.xmp_iptc = std::move(scan.text_items);
  r.groups.ai_params = std::move(scan.generation_items);
  // Appended after the container's own items, which the assignment above would otherwise
  // overwrite.
  if (part.ai_comment) r.groups.ai_params.push_back(std::move(*part.ai_comment));
  r.raw_tags.insert(r.raw_tags.end(), scan.container_tags.begin(), scan.container_tags.end());
  file_color_items(r, facts.bit_depth, part.color_space, r.groups.file_color);
  r.camera_summary = camera_summary(exif);

  // An XMP mention is enough for the GPS flag, even with no EXIF coordinates to show.
  const bool gps = part.gps_data || scan.xmp_mentions_gps;
  // The position in this array is cast to ExifRiskFlag, so the order must match the enum. With
  // just GPS and generation parameters present, the values 0 and 5 are pushed.
  const bool flags[] = {gps, part.device, r.has_embedded_thumbnail, part.datetime, part.software, !r.groups.ai_params.empty()};
  for (int i = 0; i < 6; ++i)
    if (flags[i]) r.risk_flags.push_back(static_cast<ExifRiskFlag>(i));
  r.has_gps = gps;
  // False only when the scan found nothing removable, every EXIF tag is structural and no risk
  // flag is set.
  r.has_removable_all = scan.removable || part.outside_structure || !r.risk_flags.empty();
  return r;
}

}  // namespace velmora::metadata
