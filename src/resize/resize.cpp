#include "resize/resize.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/batch.h"
#include "core/source_file.h"
#include "core/text.h"
#include "core/work_limiter.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"

namespace velmora::resize {
namespace {

bool needs_transform(const ResizeMode& mode) {
  const auto* m = std::get_if<Manual>(&mode.v);
  return m && (m->rotate % 360 != 0 || m->flip_h || m->flip_v);
}

Status check_canvas(const ResizePlan& plan) {
  if (std::uint64_t(plan.canvas_width) * plan.canvas_height > kMaxCanvasPixels)
    return fail("output dimensions {}x{} exceed the {}MP limit", plan.canvas_width, plan.canvas_height, 100);
  return {};
}

bool fully_opaque(const imaging::RgbaImage& image) { return !imaging::has_transparency(image); }

// A reduction from the whole source: the plan on the full size tells how large a raster the
// resampler needs, so a JPEG decodes no larger than that (its scaled IDCT) and the plan's box is
// carried onto the smaller raster.
bool shrinks_on_load(const ResizeMode& mode) {
  return std::holds_alternative<Scale>(mode.v) || std::holds_alternative<Edge>(mode.v) ||
         std::holds_alternative<Fixed>(mode.v);
}

struct Planned {
  imaging::DecodedImage decoded;
  ResizePlan plan;
};

bool turns_sideways(const ResizeMode& mode) {
  const auto* m = std::get_if<Manual>(&mode.v);
  return m && m->rotate % 180 == 90;
}

// The share of the work bound for a resize of `input`, waited for from the file's header alone
// (before the file is read, so that a queued resize holds none of it), by the plan on the full
// size; by the decode's own estimate where the plan needs the pixels (a subject detection) or
// cannot be made. Empty when the header does not tell: the decode then takes its own.
WorkLimiter::Permit resize_permit_for(const ResolvedPath& input, const ResizeRequest& request) {
  const auto props = [&]() -> Result<imaging::ImageProps> {
    return imaging::probe_image_source(TRY(SourceFile::open(input)));
  }();
  if (!props || props->oriented_width == 0 || props->oriented_height == 0 ||
      std::uint64_t{props->width} * props->height > imaging::kMaxDecodedPixels)
    return {};
  std::uint32_t w = props->oriented_width, h = props->oriented_height;
  if (turns_sideways(request.mode)) std::swap(w, h);
  std::uint64_t bytes = image_work_bytes(w, h);
  if (!std::holds_alternative<AutoCrop>(request.mode.v)) {
    const auto plan = plan_resize({}, std::nullopt, w, h, request.mode, request.without_enlargement, {});
    // A canvas over the limit fails once decoded: it does not wait for the whole budget first.
    if (plan && check_canvas(*plan)) bytes = resize_work_bytes(w, h, *plan);
  }
  return WorkLimiter::global().acquire(bytes);
}

Result<Planned> decode_and_plan(imaging::ByteView source, const ResizeRequest& request, const ResizeContext& context,
                                WorkLimiter::Permit work) {
  const auto props = shrinks_on_load(request.mode) ? imaging::probe_image_bytes(source) : Result<imaging::ImageProps>{};
  auto full = props && props->oriented_width && props->oriented_height
                  ? plan_resize({}, request.input, props->oriented_width, props->oriented_height, request.mode,
                                request.without_enlargement, context)
                  : Result<ResizePlan>(std::unexpected(std::string()));
  if (!full) {
    // The normal order of failures: decoding first, then planning on the decoded raster.
    auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/true, std::move(work)));
    if (needs_transform(request.mode)) {
      const auto& m = std::get<Manual>(request.mode.v);
      decoded.rgba = TRY(apply_manual_transform(std::move(decoded.rgba), m.rotate, m.flip_h, m.flip_v));
    }
    const auto& r = decoded.rgba;
    auto plan =
        TRY(plan_resize(r, request.input, r.width, r.height, request.mode, request.without_enlargement, context));
    return Planned{std::move(decoded), std::move(plan)};
  }
  ResizePlan plan = std::move(*full);
  const double W = props->oriented_width, H = props->oriented_height;
  const CropBox box = plan.kind == ResizePlan::Kind::CropThenResize ? plan.crop : CropBox{0, 0, W, H};
  const auto need = [](double resized, double side, double span) {
    return static_cast<std::uint32_t>(std::min(side, std::ceil(resized * side / span)));
  };
  auto decoded = TRY(imaging::decode_image_bytes_at_least(source, true, need(plan.resized_width, W, box.width),
                                                          need(plan.resized_height, H, box.height), std::move(work)));
  const auto& r = decoded.rgba;
  if (r.width != props->oriented_width || r.height != props->oriented_height) {
    const double sx = r.width / W, sy = r.height / H;
    plan.crop = clamp_crop_box({box.left * sx, box.top * sy, box.width * sx, box.height * sy}, r.width, r.height);
    plan.kind = ResizePlan::Kind::CropThenResize;
  }
  return Planned{std::move(decoded), std::move(plan)};
}

}  // namespace

std::uint64_t resize_work_bytes(std::uint32_t source_width, std::uint32_t source_height, const ResizePlan& plan) {
  using Wide = unsigned __int128;
  const Wide source = Wide{source_width} * source_height;
  const Wide resized = Wide{plan.resized_width} * plan.resized_height;
  const Wide canvas = Wide{plan.canvas_width} * plan.canvas_height;
  const Wide resampling = 4 * (source + resized);
  const Wide composing = canvas == resized ? 0 : 4 * (resized + canvas);
  const Wide held = std::max(resampling, composing);
  const std::uint64_t rasters = held > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(held);
  return std::max({image_work_bytes(source_width, source_height), rasters,
                   image_work_bytes(plan.canvas_width, plan.canvas_height)});
}

Result<ResizeOutcome> resize_file_with_context(const ResizeRequest& request, const ResizeContext& context,
                                               unsigned threads) {
  const imaging::Stopwatch clock;
  const ResolvedPath input = resolve_path(request.input);
  const auto target = TRY(imaging::output_target(input, resolve_path(request.output), request.overwrite));
  const auto out = TRY(imaging::make_output_record(request.format, request.quality, request.background));
  WorkLimiter::Permit work = resize_permit_for(input, request);
  const SourceBytes source = TRY(read_source(input));
  auto [decoded, plan] = TRY(decode_and_plan(source, request, context, std::move(work)));
  ResizeOutcome o;
  o.source_width = decoded.props.oriented_width;
  o.source_height = decoded.props.oriented_height;
  imaging::RgbaImage raster = std::move(decoded.rgba);
  TRY(check_canvas(plan));
  TRY(imaging::validate_format_dimensions(request.format, plan.canvas_width, plan.canvas_height));
  const auto& props = decoded.props;
  imaging::add_source_warnings(o.warnings, props);
  o.warnings.insert(o.warnings.end(), plan.warnings.begin(), plan.warnings.end());
  // Where the share taken up front fell short of the plan (one that needed the pixels), the rest
  // is taken now; it never waits, as this thread holds the decode's share.
  WorkLimiter::Permit output_work;
  const std::uint64_t needed = resize_work_bytes(raster.width, raster.height, plan);
  const std::uint64_t held = decoded.work.bytes();
  if (needed > held && held < WorkLimiter::global().limits().budget_bytes)
    output_work = WorkLimiter::global().acquire(needed - held);
  imaging::ReencodedImage encoded;
  {
    auto resampled = TRY(resample_rgba(raster, plan, request.filter, threads));
    raster = {};  // the source's pixels are not needed past this point
    // Judged on the resampled image: the JPEG canvas is already filled with the background.
    const bool opaque = fully_opaque(resampled);
    const auto canvas =
        compose_canvas(std::move(resampled), plan, request.format != imaging::OutputFormat::Jpeg, out.background);
    encoded = TRY(imaging::reencode(out, canvas, decoded.icc_profile));
    if (request.format == imaging::OutputFormat::Jpeg && !opaque)
      o.warnings.push_back({ResizeWarningCode::AlphaFlattened, imaging::hex_upper(out.background)});
  }
  const auto written = TRY(imaging::write_output_file(target, encoded.bytes));
  o.output = text::to_valid_utf8(written.string());
  o.source_format = props.format;
  o.width = plan.canvas_width;
  o.height = plan.canvas_height;
  imaging::fill_encoded_outcome(o, request, source.size(), encoded, clock);
  return o;
}

Result<ResizedRaster> resize_rgba_with_context(const imaging::RgbaImage& raster, const ResizeMode& mode,
                                               bool without_enlargement, ResampleFilter filter, imaging::Rgb background,
                                               const ResizeContext& context) {
  std::optional<imaging::RgbaImage> turned;
  if (needs_transform(mode)) {
    const auto& m = std::get<Manual>(mode.v);
    turned = TRY(apply_manual_transform(raster, m.rotate, m.flip_h, m.flip_v));
  }
  const imaging::RgbaImage& source = turned ? *turned : raster;
  auto plan = TRY(plan_resize(source, std::nullopt, source.width, source.height, mode, without_enlargement, context));
  TRY(check_canvas(plan));
  // A pipeline step cannot ask for an empty output: refused here rather than encoded as nothing.
  if (plan.canvas_width == 0 || plan.canvas_height == 0) return fail("output dimensions must be greater than 0");
  auto resampled = TRY(resample_rgba(source, plan, filter));
  return ResizedRaster{compose_canvas(std::move(resampled), plan, true, background), std::move(plan.warnings)};
}

std::size_t batch_worker_cap(const std::vector<ResizeRequest>& requests, unsigned n) {
  std::size_t cap = n == 0 ? 2 : n <= 1 ? 1 : n < 6 ? n / 2 : 3;
  for (const auto& r : requests)
    if (const auto* a = std::get_if<AutoCrop>(&r.mode.v);
        a && !a->custom_rect && a->engine == subject::AutoCropEngine::Birefnet)
      cap = 1;
  return cap;
}

std::vector<ResizeBatchItem> resize_batch_cancellable_with_context(
    const std::vector<ResizeRequest>& requests, const CancelFlag& cancel, const ResizeContext& context,
    const std::function<void(const ResizeBatchItem&)>& emit) {
  const unsigned cpus = std::thread::hardware_concurrency();
  const std::size_t workers = std::min(batch_worker_cap(requests, cpus), std::max<std::size_t>(requests.size(), 1));
  // The processors the workers leave idle go to each worker's resampler.
  const unsigned threads = std::max(1u, cpus / static_cast<unsigned>(workers));
  BatchFunctions<ResizeRequest, ResizeBatchItem> fns{
      [&](std::size_t index, const ResizeRequest& request) {
        ResizeBatchItem item{index, request.input, std::nullopt, std::nullopt, false};
        auto outcome = resize_file_with_context(request, context, threads);
        if (outcome) item.outcome = std::move(*outcome);
        else item.error = std::move(outcome).error();
        return item;
      },
      [](std::size_t index, const ResizeRequest& request) {
        return ResizeBatchItem{index, request.input, std::nullopt, std::nullopt, true};
      },
      emit};
  return run_bounded_batch_cancellable<ResizeRequest, ResizeBatchItem>(requests, workers, cancel, fns);
}

}  // namespace velmora::resize
