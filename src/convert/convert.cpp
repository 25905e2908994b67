#include "convert/convert.h"

#include "core/batch.h"
#include "core/cancel_point.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/output.h"
#include "imaging/reencode.h"

namespace velmora::convert {

Cancellable<ConvertOutcome> convert_file(const ConvertRequest& request) {
  const imaging::Stopwatch clock;
  const ResolvedPath input = resolve_path(request.input);
  const auto target = TRY(imaging::output_target(input, resolve_path(request.output), request.overwrite));
  const auto out = TRY(imaging::make_output_record(request.format, request.quality, request.background));
  const SourceBytes source = TRY(read_source(input));

  ConvertOutcome o;
  imaging::ReencodedImage encoded;
  {
    auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/true));
    TRY(imaging::validate_format_dimensions(request.format, decoded.rgba.width, decoded.rgba.height));
    imaging::add_source_warnings(o.warnings, decoded.props);
    encoded = TRY(imaging::reencode(out, decoded.rgba, decoded.icc_profile));
    imaging::add_flatten_warning(o.warnings, encoded, out.background);
    o.source_format = decoded.props.format;
    o.width = decoded.rgba.width;
    o.height = decoded.rgba.height;
    o.pages = decoded.props.frame_count;
    o.bit_depth = decoded.props.bit_depth;
  }  // the raster is released before writing

  // Cancelled while encoding: the item ends here and leaves no file behind.
  if (cancel_requested()) return stopped();
  const auto written = TRY(imaging::write_output_file(target, encoded.bytes));
  o.output = text::to_valid_utf8(written.native());
  imaging::fill_encoded_outcome(o, request, source.size(), encoded, clock);
  return o;
}

std::vector<ConvertBatchItem> convert_batch_cancellable(const std::vector<ConvertRequest>& requests,
                                                        const CancelFlag& cancel,
                                                        const std::function<void(const ConvertBatchItem&)>& emit) {
  // The item's own loops (decode, colour, encode) look at the flag between rows, so a cancel stops
  // large images midway; an error they answer once the flag is set is the cancel, not a failure.
  BatchFunctions<ConvertRequest, ConvertBatchItem> fns{
      [&cancel](std::size_t index, const ConvertRequest& request) {
        ConvertBatchItem item{index, request.input, std::nullopt, std::nullopt, false};
        const CancelScope scope(cancel);
        settle_interrupted(convert_file(request), cancel, item.outcome, item.error, item.cancelled);
        return item;
      },
      [](std::size_t index, const ConvertRequest& request) {
        return ConvertBatchItem{index, request.input, std::nullopt, std::nullopt, true};
      },
      emit};
  return run_bounded_batch_cancellable<ConvertRequest, ConvertBatchItem>(requests, half_cpus_capped(kWorkerLimit),
                                                                         cancel, fns);
}

}  // namespace velmora::convert
