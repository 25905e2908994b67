/*
 * Runs one rotation from file to file, and a batch of them over the same function. The source is
 * read whole, decoded, turned, checked against the output format and encoded, all in memory; the
 * destination is touched only once the encoded bytes are complete. A failure at any earlier step
 * therefore leaves the output path as it was.
 */
#include "rotate/rotate.h"

#include "core/batch.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/output.h"
#include "imaging/reencode.h"

namespace velmora::rotate {

Result<RotateOutcome> rotate_file(const RotateRequest& request) {
  const imaging::Stopwatch clock;
  const ResolvedPath input = resolve_path(request.input), output = resolve_path(request.output);
  const bool in_place = same_file(input, output);
  // Turning a file in place is this tool's own road (asked for with overwrite), so the output
  // target's refusal applies only without it.
  if (in_place && !request.overwrite) return fail("{}", imaging::kSourceOverwriteText);
  // Built before the source is read, so a bad format, quality or background fails without the cost
  // of reading and decoding.
  const auto out = TRY(imaging::make_output_record(request.format, request.quality, request.background));
  const SourceBytes source = TRY(read_source(input));

  RotateOutcome o;
  imaging::ReencodedImage encoded;
  {
    auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/true));
    o.source_format = decoded.props.format;
    // The source size has to be noted here, because the raster is moved into apply_transform
    // below.
    o.source_width = decoded.rgba.width;
    o.source_height = decoded.rgba.height;
    const imaging::OptionalBytes icc = std::move(decoded.icc_profile);
    auto turned = TRY(apply_transform(std::move(decoded.rgba), request.rotate, request.flip_h, request.flip_v));
    // Checked on the turned size, since a quarter turn swaps the sides and a format's limits apply
    // to what is written.
    TRY(imaging::validate_format_dimensions(request.format, turned.width, turned.height));
    imaging::add_source_warnings(o.warnings, decoded.props);
    encoded = TRY(imaging::reencode(out, turned, icc));
    imaging::add_flatten_warning(o.warnings, encoded, out.background);
    o.width = turned.width;
    o.height = turned.height;
  }  // the rasters are released before writing

  // The two branches differ in the path they report: the resolved output when replacing in place,
  // otherwise the path the writer returns.
  if (in_place) {
    TRY(replace_in_place(output, encoded.bytes));
    o.output = output.display;
    o.overwritten = true;
  } else {
    const auto written = TRY(imaging::write_output_file(output, encoded.bytes, request.overwrite));
    o.output = text::to_valid_utf8(written.native());
  }
  imaging::fill_encoded_outcome(o, request, source.size(), encoded, clock);
  return o;
}

std::vector<RotateBatchItem> rotate_batch_cancellable(const std::vector<RotateRequest>& requests,
                                                      const CancelFlag& cancel,
                                                      const std::function<void(const RotateBatchItem&)>& emit) {
  // The worker count bounds memory too, as each running turn holds the source raster and its
  // turned copy at once.
  return run_file_batch<RotateRequest, RotateBatchItem>(requests, half_cpus_capped(kWorkerLimit), cancel, rotate_file,
                                                        emit);
}

}  // namespace velmora::rotate
