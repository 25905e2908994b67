/*
 * Decodes a source into the pipeline's working frame and encodes the final frame into output
 * bytes. Decoding records the source's format, size and metadata in the frame, and encoding reads
 * them back to choose the format and what to embed. Encoding has two routes: a plain re-encode, or
 * compress's encoders when a size target or a quantised PNG is wanted. Both routes return warnings
 * next to the bytes.
 */
#include "compress/png_quantize.h"
#include "compress/target_encode.h"
#include "core/source_file.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/exif.h"
#include "imaging/reencode.h"
#include "pipeline/frame.h"

namespace velmora::pipeline {

Result<PipelineFrame> decode_source_frame(const ResolvedPath& path, bool uses_ai, bool keep_metadata) {
  PipelineFrame frame;
  {
    const SourceBytes bytes = TRY(read_source(path));
    // With a model in the chain every source goes to sRGB, the colour space the models expect.
    auto decoded = TRY(imaging::decode_image_bytes(bytes, /*keep_wide_gamut=*/!uses_ai));
    imaging::add_source_warnings(frame.warnings, decoded.props);
    if (keep_metadata) frame.exif = imaging::extract_exif_normalized(bytes);
    // With a model in the chain the pixels were converted to sRGB, so the source's profile would
    // no longer describe them and is left out.
    if (!uses_ai) frame.icc_profile = std::move(decoded.icc_profile);
    frame.source_format = decoded.props.format;
    frame.source_width = decoded.rgba.width;
    frame.source_height = decoded.rgba.height;
    frame.bytes_in = bytes.size();
    frame.image = std::move(decoded.rgba);
    // The permit moves into the frame, so this input keeps its share of the image work for as long
    // as the frame holds it.
    frame.work = std::move(decoded.work);
  }  // the file's bytes go once decoded
  return frame;
}

imaging::OutputFormat resolve_output_format(PipelineOutputFormat format, imaging::SourceFormat source,
                                            const imaging::RgbaImage& image) {
  using F = imaging::OutputFormat;
  switch (format) {
    case PipelineOutputFormat::Jpeg: return F::Jpeg;
    case PipelineOutputFormat::Png:
    case PipelineOutputFormat::PngLossy: return F::Png;
    case PipelineOutputFormat::Webp: return F::Webp;
    // Leaves the switch so that the source's format decides below.
    case PipelineOutputFormat::Original: break;
  }
  switch (source) {
    case imaging::SourceFormat::Jpeg: return F::Jpeg;
    case imaging::SourceFormat::Png: return F::Png;
    case imaging::SourceFormat::Webp: return F::Webp;
    // A source in none of the three formats becomes PNG if the final frame has transparency, else
    // JPEG. A JPEG source stays JPEG even when a step has added transparency, which encoding then
    // flattens.
    default: return imaging::has_transparency(image) ? F::Png : F::Jpeg;
  }
}

namespace {

void add_search_notes(EncodedFrame& out, std::vector<std::string>& notes) {
  // Every note of a search becomes a TargetUnreachable warning; the strings are moved out, so
  // notes must not be read afterwards.
  for (auto& note : notes) out.warnings.push_back({PipelineWarningCode::TargetUnreachable, std::move(note)});
}

}  // namespace

Result<EncodedFrame> encode_frame_output(const PipelineFrame& frame, const PipelineOutputConfig& output,
                                         imaging::Rgb matte) {
  const auto& image = frame.image;
  EncodedFrame out;
  out.format = resolve_output_format(output.format, frame.source_format, image);
  // Checked before encoding, so a frame too large for the chosen format fails early.
  TRY(imaging::validate_format_dimensions(out.format, image.width, image.height));
  const std::uint8_t quality = imaging::clamp_tool_quality(output.quality);
  // 0: no size target.
  const std::uint64_t target = output.target_size_kb ? std::uint64_t{*output.target_size_kb} * 1024 : 0;
  const imaging::OptionalBytes& icc = frame.icc_profile;
  const imaging::OptionalBytes exif = output.keep_metadata ? frame.exif : std::nullopt;
  std::vector<std::string> notes;

  const bool quantised = out.format == imaging::OutputFormat::Png && output.format == PipelineOutputFormat::PngLossy;
  // A size target searches the quality of JPEG, WebP and lossy PNG; a lossless PNG has none.
  const bool searched = target > 0 && (out.format != imaging::OutputFormat::Png || quantised);
  // Takes JPEG and WebP without a target, and lossless PNG with or without one: a 500 KB target
  // has no effect on a lossless PNG.
  if (!searched && !quantised) {
    auto encoded = TRY(imaging::reencode(imaging::OutputRecord{out.format, quality, matte}, image, icc, exif));
    if (encoded.alpha_flattened)
      out.warnings.push_back({PipelineWarningCode::AlphaFlattened, imaging::hex_upper(matte)});
    out.bytes = std::move(encoded.bytes), out.quality = encoded.quality, out.lossless = encoded.lossless;
    return out;
  }
  // The quality search and the quantised PNG are compress's encoders.
  switch (out.format) {
    case imaging::OutputFormat::Webp: {
      auto found = TRY(compress::encode_webp_for_target(image, target, icc, exif, notes));
      out.bytes = std::move(found.bytes), out.quality = found.quality;
      break;
    }
    case imaging::OutputFormat::Png:
      if (target > 0) {
        auto found = TRY(compress::encode_png_for_target(image, target, icc, exif, notes));
        out.bytes = std::move(found.bytes), out.quality = found.quality;
      } else {
        out.bytes = TRY(compress::encode_png_quantized(image, quality, icc, exif)).bytes, out.quality = quality;
      }
      break;
    case imaging::OutputFormat::Jpeg: {
      // JPEG has no alpha channel, so the frame is flattened onto the matte before the search, and
      // the warning carries the matte's hex text.
      if (imaging::has_transparency(image))
        out.warnings.push_back({PipelineWarningCode::AlphaFlattened, imaging::hex_upper(matte)});
      auto found =
          TRY(compress::encode_jpeg_for_target(imaging::flatten_alpha_onto(image, matte), target, icc, exif, notes));
      out.bytes = std::move(found.bytes), out.quality = found.quality;
      break;
    }
  }
  // Runs after the switch because the searches fill notes as they go.
  add_search_notes(out, notes);
  return out;
}

}  // namespace velmora::pipeline
