/*
 * Defines the plain value types that metadata code fills and hands on, and binds them to JSON.
 * Container readers append field items and raw tags to a scan, and the inspection report holds the
 * same two item types, so entries can pass from one to the other unchanged. Record specialisations
 * pair JSON keys with member pointers, and EnumNames specialisations give enumerators their text
 * by position. A new member therefore stays out of the JSON until its tuple gains an entry, and a
 * renamed member keeps its key. The structs check nothing themselves; their initialisers supply
 * the starting values.
 */
#pragma once
// Records of the metadata tool: what a container walk gathers, the inspection report with its
// groups and risk flags, the clean request and outcome, and the batch items, with their JSON
// forms.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_write.h"
#include "imaging/source_format.h"

namespace velmora::metadata {

using imaging::SourceFormat;

// The readers build this by position, as in {key, raw_name, value, sensitive, multiline}, so
// reordering members would silently swap strings or flags. Trailing flags left out of such a list
// stay false.
struct ExifFieldItem {
  // Dotted name with a source prefix, such as xmp.createDate, iptc.city or png.Title. Values found
  // under several names can share one key: JPEG comments use meta.comment or ai.parameters.
  std::string key;
  std::string raw_name;
  // The text readers pass free text through truncate_report_text, so a long value may end in a
  // truncation note instead of its own last characters.
  std::string value;
  bool sensitive = false;
  bool multiline = false;
};

// Also built by position. For PNG text the ifd is the word Container and the tag_id is iTXt or
// TEXT, so neither member is bound to hold a real directory or a numeric id.
struct ExifRawTag {
  std::string ifd;
  std::string tag_id;
  std::string name;
  std::string value;
};

// What the walk of one container finds.
struct ExifContainerScan {
  // Readers append and never clear, so one scan can be passed to several readers in turn and keeps
  // the order in which they ran.
  std::vector<ExifFieldItem> text_items;
  // Text recognised as image generation parameters goes here instead of text_items, and the
  // readers do not set text_metadata for it. Code that asks whether there is any text must look at
  // both.
  std::vector<ExifFieldItem> generation_items;
  std::vector<ExifRawTag> container_tags;
  std::optional<std::string> profile_name;
  std::uint64_t metadata_bytes = 0;
  std::uint64_t profile_bytes = 0;
  // Left empty until a size is known, which keeps an unknown size distinct from a size of zero.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> spatial_extent;
  bool has_profile = false;
  bool animated = false;
  // Set by a substring search over the whole XMP packet. It says that GPS names occur in it, not
  // that coordinates were parsed.
  bool xmp_mentions_gps = false;
  bool removable = false;
  // Can be true while text_items is empty: an XMP packet without a known property, or an IPTC
  // dataset outside the table, still sets it.
  bool text_metadata = false;
};

// In serialisation (and sort) order.
enum class ExifRiskFlag { Gps, Device, Thumbnail, Datetime, Software, AiParams };

// Coordinates are plain numbers that start at 0, which is itself a valid position. Absence is
// therefore expressed by leaving the enclosing optional empty, not by a zero here.
struct ExifGpsInfo {
  double latitude = 0;
  double longitude = 0;
  std::string formatted;
  std::optional<double> altitude_meters;
  std::optional<std::string> timestamp_utc;
};

// Six separate lists, so an item's group is given by the list it sits in and not by a member of
// the item.
struct ExifFieldGroups {
  std::vector<ExifFieldItem> gps, camera, datetime_software, file_color, xmp_iptc, ai_params;
};

// The members are independent values with no check between them. Whoever fills the report must
// keep pairs such as has_gps and gps, or has_icc_profile and icc_bytes, in agreement.
struct ExifInspectReport {
  std::string path;
  SourceFormat format = SourceFormat::Jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // EXIF orientation 1 means the pixels are already upright, so a report without the tag reads as
  // needing no rotation.
  std::uint16_t orientation = 1;
  std::uint64_t size_bytes = 0;
  std::uint64_t metadata_bytes = 0;
  bool has_icc_profile = false;
  std::optional<std::string> icc_profile_name;
  std::uint64_t icc_bytes = 0;
  bool has_embedded_thumbnail = false;
  std::uint64_t embedded_thumbnail_bytes = 0;
  bool is_animated = false;
  std::vector<ExifRiskFlag> risk_flags;
  bool has_removable_all = false;
  // Kept apart from the optional below, so the record can state that GPS data exists even when no
  // coordinates could be filled in.
  bool has_gps = false;
  std::optional<ExifGpsInfo> gps;
  std::optional<std::string> camera_summary;
  ExifFieldGroups groups;
  std::vector<ExifRawTag> raw_tags;
};

enum class ExifCleanMode { All, GpsOnly };
enum class ExifOrientationPolicy { KeepMinimalTag, BakePixels };
enum class HeicWindowsPolicy { ConvertToJpeg, Skip };
enum class ExifSkipReason { AlreadyClean, NoGpsFound };

// The binding below marks input and output with req and the other members with opt. The
// initialisers here are thus the defaults: remove all metadata, keep the colour profile, keep a
// minimal orientation tag, do not overwrite, and convert HEIC to JPEG.
struct ExifCleanRequest {
  PathString input;
  PathString output;
  ExifCleanMode mode = ExifCleanMode::All;
  bool keep_icc = true;
  ExifOrientationPolicy orientation_policy = ExifOrientationPolicy::KeepMinimalTag;
  bool overwrite = false;
  HeicWindowsPolicy heic_windows_policy = HeicWindowsPolicy::ConvertToJpeg;
};

// One record covers both a written file and a skipped one. The skipped flag and the optional
// reason are separate, so code that sets one has to set the other.
struct ExifCleanOutcome {
  std::string input;
  std::string output;
  bool overwritten = false;
  bool skipped = false;
  std::optional<ExifSkipReason> skip_reason;
  SourceFormat source_format = SourceFormat::Jpeg;
  SourceFormat output_format = SourceFormat::Jpeg;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint64_t metadata_removed_bytes = 0;
  // This and orientation_preserved start true, unlike the other flags, so code that gives up
  // either property must clear it explicitly.
  bool lossless = true;
  bool icc_preserved = false;
  bool orientation_preserved = true;
  std::uint64_t elapsed_ms = 0;
  std::vector<std::string> warnings;
};

// Outcome, error and cancelled are three independent members. The type does not force exactly one
// to be set, so the producer must keep them exclusive if readers rely on that.
struct ExifCleanBatchItem {
  std::size_t index = 0;
  std::size_t total = 0;
  std::string input;
  std::optional<ExifCleanOutcome> outcome;
  std::optional<std::string> error;
  bool cancelled = false;
};

// Has the same shape as the clean batch item, with a report in place of the outcome and path as
// the name of the file member. The JSON keys differ in the same way.
struct ExifInspectBatchItem {
  std::size_t index = 0;
  std::size_t total = 0;
  std::string path;
  std::optional<ExifInspectReport> report;
  std::optional<std::string> error;
  bool cancelled = false;
};

// Listeners match these names as text, so a change here has to be made on the receiving side too.
// Being inline, each constant is one object shared by all including sources.
inline constexpr std::string_view kCleanProgressEvent = "velmora://exif-clean-progress";
inline constexpr std::string_view kInspectProgressEvent = "velmora://exif-inspect-progress";

OJson to_json(const ExifFieldItem& item);
OJson to_json(const ExifInspectReport& report);
OJson to_json(const ExifCleanOutcome& outcome);
OJson to_json(const ExifCleanBatchItem& item);
OJson to_json(const ExifInspectBatchItem& item);

}  // namespace velmora::metadata

namespace velmora::json {
// The strings stand in enumerator order, as nothing else links them to the values: AiParams has
// value 5 and names[5] is aiParams. Inserting or reordering an enumerator means editing this array
// and its size in the same place.
template <>
struct EnumNames<metadata::ExifRiskFlag> {
  static constexpr std::array<std::string_view, 6> names = {"gps", "device", "thumbnail", "datetime", "software", "aiParams"};
};
template <>
struct EnumNames<metadata::ExifCleanMode> {
  static constexpr std::array<std::string_view, 2> names = {"all", "gpsOnly"};
};
template <>
struct EnumNames<metadata::ExifOrientationPolicy> {
  static constexpr std::array<std::string_view, 2> names = {"keepMinimalTag", "bakePixels"};
};
template <>
struct EnumNames<metadata::HeicWindowsPolicy> {
  static constexpr std::array<std::string_view, 2> names = {"convertToJpeg", "skip"};
};
// Spells the reasons for ExifCleanOutcome::skip_reason; AlreadyClean is value 0, hence the first
// string.
template <>
struct EnumNames<metadata::ExifSkipReason> {
  static constexpr std::array<std::string_view, 2> names = {"alreadyClean", "noGpsFound"};
};
// The one record here built with req and opt and given an expecting text; the others use field and
// present. Keys are camelCase while members are snake_case, so keepIcc maps to keep_icc.
template <>
struct Record<metadata::ExifCleanRequest> {
  using R = metadata::ExifCleanRequest;
  static constexpr std::string_view expecting = "struct ExifCleanRequest";
  static constexpr auto fields =
      std::tuple{req("input", &R::input),         req("output", &R::output),
                 opt("mode", &R::mode),           opt("keepIcc", &R::keep_icc),
                 opt("orientationPolicy", &R::orientation_policy), opt("overwrite", &R::overwrite),
                 opt("heicWindowsPolicy", &R::heic_windows_policy)};
};
template <>
struct Record<metadata::ExifFieldItem> {
  using R = metadata::ExifFieldItem;
  static constexpr auto fields =
      std::tuple{field("key", &R::key), field("rawName", &R::raw_name), field("value", &R::value),
                 present("sensitive", &R::sensitive), present("multiline", &R::multiline)};
};
template <>
struct Record<metadata::ExifRawTag> {
  using R = metadata::ExifRawTag;
  static constexpr auto fields = std::tuple{field("ifd", &R::ifd), field("tagId", &R::tag_id),
                                            field("name", &R::name), field("value", &R::value)};
};
// The two optional members use present, while the coordinates and their formatted text use field.
template <>
struct Record<metadata::ExifGpsInfo> {
  using R = metadata::ExifGpsInfo;
  static constexpr auto fields =
      std::tuple{field("latitude", &R::latitude), field("longitude", &R::longitude),
                 field("formatted", &R::formatted), present("altitudeMeters", &R::altitude_meters),
                 present("timestampUtc", &R::timestamp_utc)};
};
template <>
struct Record<metadata::ExifFieldGroups> {
  using R = metadata::ExifFieldGroups;
  static constexpr auto fields =
      std::tuple{field("gps", &R::gps),           field("camera", &R::camera),
                 field("datetimeSoftware", &R::datetime_software), field("fileColor", &R::file_color),
                 field("xmpIptc", &R::xmp_iptc),  field("aiParams", &R::ai_params)};
};
// Nests the field item, raw tag, GPS and group records, whose specialisations stand above it. A
// specialisation must be declared before anything instantiates it, so keep that order when adding
// nested types.
template <>
struct Record<metadata::ExifInspectReport> {
  using R = metadata::ExifInspectReport;
  static constexpr auto fields = std::tuple{field("path", &R::path),
                                            field("format", &R::format),
                                            field("width", &R::width),
                                            field("height", &R::height),
                                            field("orientation", &R::orientation),
                                            field("sizeBytes", &R::size_bytes),
                                            field("metadataBytes", &R::metadata_bytes),
                                            field("hasIccProfile", &R::has_icc_profile),
                                            present("iccProfileName", &R::icc_profile_name),
                                            field("iccBytes", &R::icc_bytes),
                                            field("hasEmbeddedThumbnail", &R::has_embedded_thumbnail),
                                            field("embeddedThumbnailBytes", &R::embedded_thumbnail_bytes),
                                            field("isAnimated", &R::is_animated),
                                            field("riskFlags", &R::risk_flags),
                                            field("hasRemovableAll", &R::has_removable_all),
                                            field("hasGps", &R::has_gps),
                                            present("gps", &R::gps),
                                            present("cameraSummary", &R::camera_summary),
                                            field("groups", &R::groups),
                                            field("rawTags", &R::raw_tags)};
};
template <>
struct Record<metadata::ExifCleanOutcome> {
  using R = metadata::ExifCleanOutcome;
  static constexpr auto fields = std::tuple{field("input", &R::input),
                                            field("output", &R::output),
                                            field("overwritten", &R::overwritten),
                                            field("skipped", &R::skipped),
                                            present("skipReason", &R::skip_reason),
                                            field("sourceFormat", &R::source_format),
                                            field("outputFormat", &R::output_format),
                                            field("bytesIn", &R::bytes_in),
                                            field("bytesOut", &R::bytes_out),
                                            field("metadataRemovedBytes", &R::metadata_removed_bytes),
                                            field("lossless", &R::lossless),
                                            field("iccPreserved", &R::icc_preserved),
                                            field("orientationPreserved", &R::orientation_preserved),
                                            field("elapsedMs", &R::elapsed_ms),
                                            field("warnings", &R::warnings)};
};
template <>
struct Record<metadata::ExifCleanBatchItem> {
  using R = metadata::ExifCleanBatchItem;
  static constexpr auto fields =
      std::tuple{field("index", &R::index),       field("total", &R::total),     field("input", &R::input),
                 present("outcome", &R::outcome), present("error", &R::error), field("cancelled", &R::cancelled)};
};
template <>
struct Record<metadata::ExifInspectBatchItem> {
  using R = metadata::ExifInspectBatchItem;
  static constexpr auto fields =
      std::tuple{field("index", &R::index),     field("total", &R::total),     field("path", &R::path),
                 present("report", &R::report), present("error", &R::error), field("cancelled", &R::cancelled)};
};
}  // namespace velmora::json
