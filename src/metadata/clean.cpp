// The clean flow: read, inspect, decide, rewrite, then write a new file or replace the source.

#include "metadata/clean.h"

#include <chrono>

#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "imaging/replace_file.h"
#include "metadata/inspect.h"

namespace velmora::metadata {

namespace {

constexpr std::uint8_t kBakeQuality = 95;

// Starts with the values that fit a skipped file: the output is the input, and the size and format
// are unchanged. clean_file overwrites the ones a rewrite changes.
ExifCleanOutcome base_outcome(const ExifCleanRequest& request, const ExifInspectReport& report, std::uint64_t size) {
  ExifCleanOutcome o;
  o.input = request.input;
  o.output = text::to_valid_utf8(request.input);
  o.source_format = o.output_format = report.format;
  o.bytes_in = o.bytes_out = size;
  o.icc_preserved = report.has_icc_profile;
  return o;
}

// Decides from the report whether there is anything to remove for the requested mode. No value
// means the rewrite goes ahead.
std::optional<ExifSkipReason> skip_reason(const ExifCleanRequest& request, const ExifInspectReport& report) {
  if (request.mode == ExifCleanMode::GpsOnly && !report.has_gps) return ExifSkipReason::NoGpsFound;
  if (request.mode == ExifCleanMode::All && !report.has_removable_all) return ExifSkipReason::AlreadyClean;
  return std::nullopt;
}

// Checks the signature against the reported format, then picks between baking the orientation into
// the pixels and rewriting the container. HEIC and TIFF get the orientation policy through
// `options` instead of `bake`.
Result<Rewritten> rewrite(ByteView bytes, const ExifCleanRequest& request, const ExifInspectReport& report) {
  const RewriteOptions options{request.mode, request.keep_icc, request.orientation_policy, report.orientation};
  // Orientation 1 is already upright, so baking would re-encode the pixels for nothing; GPS-only
  // cleaning does not bake at all.
  const bool bake = request.mode == ExifCleanMode::All &&
                    request.orientation_policy == ExifOrientationPolicy::BakePixels && report.orientation != 1;
  switch (report.format) {
    case SourceFormat::Jpeg:
      if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return fail("invalid JPEG header");
      return bake ? bake_orientation(bytes, report.format, request.keep_icc) : clean_jpeg_container(bytes, options);
    case SourceFormat::Png:
      if (bytes.size() < 8 || !starts_with(bytes, "\x89PNG\r\n\x1A\n")) return fail("invalid PNG header");
      // Baking yields a single still image, which would lose the animation, so an animated file
      // takes the container rewrite even when baking was asked for.
      if (bake && !report.is_animated) return bake_orientation(bytes, report.format, request.keep_icc);
      return clean_png_container(bytes, options);
    case SourceFormat::Webp:
      if (bytes.size() < 12 || !equals_at(bytes, 0, "RIFF") || !equals_at(bytes, 8, "WEBP"))
        return fail("invalid WebP header");
      if (bake && !report.is_animated) return bake_orientation(bytes, report.format, request.keep_icc);
      return clean_webp_container(bytes, options, report.width, report.height);
    case SourceFormat::Heic:
    case SourceFormat::Tiff:
      return reencode_heic_tiff(bytes, report.format, report.has_icc_profile, options);
  }
  // Reached only if the format holds a value outside the enumeration.
  return fail(std::string(kUnsupportedFormat));
}

}  // namespace

// Decodes to pixels and encodes them again in the same format, handing over the colour profile
// alone, and only when `keep_icc` is set.
Result<Rewritten> bake_orientation(ByteView bytes, SourceFormat format, bool keep_icc) {
  auto decoded = TRY(imaging::decode_image_bytes(bytes, true));
  imaging::OptionalBytes icc;
  if (keep_icc && decoded.icc_profile) icc = std::move(decoded.icc_profile);
  Rewritten r;
  r.icc_preserved = icc.has_value();
  r.warnings.push_back("orientationBaked");
  switch (format) {
    case SourceFormat::Jpeg:
      r.bytes = TRY(imaging::encode_jpeg_bytes(decoded.rgba, imaging::kWhite, kBakeQuality, icc));
      // Rewritten starts out as lossless; the PNG case leaves it so, as PNG compression keeps the
      // pixels exactly.
      r.lossless = false;
      break;
    case SourceFormat::Png:
      r.bytes = TRY(imaging::encode_png_bytes(decoded.rgba, icc));
      break;
    // This is the WebP case: rewrite calls here with JPEG, PNG or WebP only, and another format
    // would come out as WebP.
    default:
      r.bytes = TRY(imaging::encode_webp_bytes(decoded.rgba, kBakeQuality, icc));
      r.lossless = false;
      break;
  }
  return r;
}

Result<ExifCleanOutcome> clean_file(const ExifCleanRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const ResolvedPath input = resolve_path(request.input);
  // The file is read once, so the inspection and the rewrite work on the same bytes even if it
  // changes on disk meanwhile.
  const Bytes bytes = TRY(read_source(input));
  const ExifInspectReport report = TRY(inspect_bytes(input.display, bytes));
  ExifCleanOutcome outcome = base_outcome(request, report, bytes.size());
  auto elapsed = [&] { return imaging::elapsed_ms_since(start); };
  // A skipped file writes nothing, also in save-as-new mode, so the outcome's output path stays
  // that of the input.
  if (const auto reason = skip_reason(request, report)) {
    outcome.skipped = true;
    outcome.skip_reason = reason;
    outcome.elapsed_ms = elapsed();
    return outcome;
  }
  // The new file is complete in memory before anything is written, so a failed rewrite leaves the
  // source untouched.
  Rewritten r = TRY(rewrite(bytes, request, report));
  if (request.overwrite) {
    TRY(imaging::replace_file_in_place(request.input, r.bytes, text::to_valid_utf8(request.input)));
    outcome.overwritten = true;
  } else {
    const ResolvedPath output = resolve_path(request.output);
    // The two paths are compared as files before the write, so save-as-new mode cannot end up
    // replacing its own source.
    if (same_file(input, output)) return fail("refusing to overwrite the source file in save-as-new mode");
    const auto written = TRY(imaging::write_output_file(output, r.bytes, false));
    // The path reported is the one the writer returned, not the one requested.
    outcome.output = text::to_valid_utf8(written.string());
  }
  outcome.bytes_out = r.bytes.size();
  // A re-encode can grow the file: 1000 bytes in and 1200 out report 0 removed, where the unsigned
  // difference would wrap.
  outcome.metadata_removed_bytes = outcome.bytes_in > outcome.bytes_out ? outcome.bytes_in - outcome.bytes_out : 0;
  outcome.lossless = r.lossless;
  outcome.icc_preserved = r.icc_preserved;
  outcome.warnings = std::move(r.warnings);
  outcome.elapsed_ms = elapsed();
  return outcome;
}

}  // namespace velmora::metadata
