#pragma once
// The crop and resize tool: resampling and composing a plan, the per-file work, the raster entry
// of the pipeline, the batch, and the alpha snap targets of the crop workspace.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "imaging/image.h"
#include "resize/plan.h"
#include "resize/request.h"

namespace velmora::resize {

inline constexpr std::string_view kProgressEvent = "velmora://resize-progress";
inline constexpr std::uint64_t kMaxCanvasPixels = 100'000'000;

// `threads` 0 lets the resampler choose by the image's size.
Result<imaging::RgbaImage> resample_rgba(const imaging::RgbaImage& source, const ResizePlan& plan,
                                         ResampleFilter filter, unsigned threads = 0);
imaging::RgbaImage compose_canvas(imaging::RgbaImage resampled, const ResizePlan& plan, bool transparency_allowed,
                                  imaging::Rgb background);

Result<imaging::RgbaImage> apply_manual_transform(imaging::RgbaImage raster, std::uint16_t rotate, bool flip_h,
                                                  bool flip_v);

// The estimated memory of a resize from a source of that size by `plan`, at its most: the
// decode, the source beside the resampled raster, the resampled raster beside a larger canvas it
// is placed on, or the canvas with the encoder's buffers.
std::uint64_t resize_work_bytes(std::uint32_t source_width, std::uint32_t source_height, const ResizePlan& plan);

// The work bound's share of the whole resize is waited for before the source is read.
Result<ResizeOutcome> resize_file_with_context(const ResizeRequest& request, const ResizeContext& context,
                                               unsigned threads = 0);

struct ResizedRaster {
  imaging::RgbaImage rgba;
  std::vector<ResizeWarning> warnings;
};
Result<ResizedRaster> resize_rgba_with_context(const imaging::RgbaImage& raster, const ResizeMode& mode,
                                               bool without_enlargement, ResampleFilter filter, imaging::Rgb background,
                                               const ResizeContext& context);

// Workers: the processor count n gives 1 for n ≤ 1, n / 2 below 6 and 3 from 6 up (2 when unknown);
// 1 when an automatic crop detects with the background-removal model.
std::size_t batch_worker_cap(const std::vector<ResizeRequest>& requests, unsigned processor_count);

std::vector<ResizeBatchItem> resize_batch_cancellable_with_context(
    const std::vector<ResizeRequest>& requests, const CancelFlag& cancel, const ResizeContext& context,
    const std::function<void(const ResizeBatchItem&)>& emit);

struct CropSnapTargets {
  std::uint32_t width = 0, height = 0;
  bool has_transparency = false;
  std::optional<AlphaRect> content_bounds;
  std::vector<AlphaRect> regions;
};
inline constexpr std::size_t kMaxSnapRegions = 48;

// Labels the 8-connected areas whose alpha is not 0; width and height are left to the caller.
CropSnapTargets analyze_alpha_snap_targets_rgba(const imaging::RgbaImage& raster);
Result<CropSnapTargets> analyze_crop_alpha_snap_targets(const std::string& path);
OJson to_json(const CropSnapTargets& t);

}  // namespace velmora::resize

namespace velmora::json {
template <>
struct Record<resize::CropSnapTargets> {
  using T = resize::CropSnapTargets;
  static constexpr auto fields =
      std::tuple{field("width", &T::width), field("height", &T::height), field("hasTransparency", &T::has_transparency),
                 field("contentBounds", &T::content_bounds), field("regions", &T::regions)};
};
}  // namespace velmora::json
