/*
 * Runs the watermark tool on files: one request is resolved, read, decoded, marked, encoded and
 * written, and a batch does this on a few workers. Checks on the output path come before the
 * source is read, and writing comes last, so a failure in decoding, drawing or encoding leaves the
 * output unwritten. A batch first tries to load one picture for all its requests; its workers
 * borrow that picture, and without it they load their own. Errors inside a batch become part of
 * the item and do not end the run.
 */
#include "watermark/watermark.h"


#include "core/batch.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"

namespace velmora::watermark {

namespace {

// The picture of an image mark is read for every item of a batch: an output over it would
// change the mark of the items after it.
Status refuse_watermark_picture(const WatermarkConfig& mark, const ResolvedPath& output) {
  // Nothing to protect for a text mark or a missing path. Validation reports the missing path
  // later, with its own message.
  if (mark.kind != WatermarkKind::Image || !mark.image_path) return {};
  const auto trimmed = text::trim_unicode(*mark.image_path);
  if (trimmed.empty()) return {};
  if (same_file(resolve_path(std::string(trimmed)), output))
    return fail("Refusing to overwrite the watermark image in place");
  return {};
}

}  // namespace

Result<WatermarkOutcome> watermark_file_with_prepared(const WatermarkRequest& request,
                                                      const PreparedWatermarkImage* prepared) {
  const imaging::Stopwatch clock;
  const ResolvedPath input = resolve_path(request.input);
  const auto target = TRY(imaging::output_target(input, resolve_path(request.output), request.overwrite));
  TRY(refuse_watermark_picture(request.watermark, target.path));
  const SourceBytes source = TRY(read_source(input));

  WatermarkOutcome o;
  imaging::ReencodedImage encoded;
  {
    // The decoded and marked rasters live in this block, so both are released before the file is
    // written; what is needed afterwards sits in `o` and `encoded`.
    auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/false));
    const auto& props = decoded.props;
    TRY(imaging::validate_format_dimensions(request.format, decoded.rgba.width, decoded.rgba.height));
    imaging::add_source_warnings(o.warnings, props, /*deep_bits=*/9);

    auto marked = TRY(render_watermark_rgba(decoded.rgba, request.watermark, prepared));
    // `props` refers to another member of `decoded`, so it stays readable after the pixels are
    // dropped.
    decoded.rgba = {};  // only the marked raster is needed from here on
    // No EXIF block and no ICC profile: the output is plain sRGB.
    const auto out = TRY(imaging::make_output_record(request.format, request.quality, request.background,
                                                     imaging::BackgroundRule::GivenMustParse));
    encoded = TRY(imaging::reencode(out, marked));
    imaging::add_flatten_warning(o.warnings, encoded, out.background);
    o.width = marked.width;
    o.height = marked.height;
    o.source_format = props.format;
  }

  auto written = TRY(imaging::write_output_file(target, encoded.bytes));
  o.output = text::to_valid_utf8(written.string());
  imaging::fill_encoded_outcome(o, request, source.size(), encoded, clock);
  return o;
}

// Returns null when sharing does not apply: an empty batch, a text mark among the requests, a
// blank path, or two different paths. Paths are compared as trimmed text, so two spellings of one
// file are not shared and are simply loaded per item.
SharedWatermarkImage shared_watermark_image(const std::vector<WatermarkRequest>& requests) {
  if (requests.empty()) return nullptr;
  // A view into the first request's string, valid because the requests outlive this function.
  std::string_view path;
  for (const auto& r : requests) {
    const auto& c = r.watermark;
    if (c.kind != WatermarkKind::Image || !c.image_path) return nullptr;
    const auto trimmed = text::trim_unicode(*c.image_path);
    if (trimmed.empty()) return nullptr;
    if (path.empty()) path = trimmed;
    if (trimmed != path) return nullptr;
  }
  auto image = load_watermark_image(path);
  if (!image) return nullptr;  // each item then reports the loader's text itself
  return std::make_shared<const PreparedWatermarkImage>(std::move(*image));
}

std::vector<WatermarkBatchItem> watermark_batch_cancellable(
    const std::vector<WatermarkRequest>& requests, const CancelFlag& cancel,
    const std::function<void(const WatermarkBatchItem&)>& emit) {
  // Owned by this frame while the workers use the raw pointer, so it must stay alive until the run
  // below has returned.
  const SharedWatermarkImage shared = shared_watermark_image(requests);
  BatchFunctions<WatermarkRequest, WatermarkBatchItem> fns{
      [&](std::size_t index, const WatermarkRequest& request) {
        // Starts with neither outcome nor error; exactly one of the two is filled below.
        WatermarkBatchItem item{index, request.input, std::nullopt, std::nullopt, false};
        auto outcome = watermark_file_with_prepared(request, shared.get());
        if (outcome) {
          item.outcome = std::move(*outcome);
        } else {
          item.error = std::move(outcome).error();
        }
        return item;
      },
      [](std::size_t index, const WatermarkRequest& request) {
        return WatermarkBatchItem{index, request.input, std::nullopt, std::nullopt, true};
      },
      emit};
  // Uses half the processors but no more than three workers, since each one may hold full rasters
  // in memory.
  return run_bounded_batch_cancellable<WatermarkRequest, WatermarkBatchItem>(requests, half_cpus_capped(kWorkerLimit),
                                                                             cancel, fns);
}

}  // namespace velmora::watermark
