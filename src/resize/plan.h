#pragma once
// Planning: which part of the source is taken, the size it is resampled to, the output canvas and
// where the resampled image sits on it. Pure arithmetic on sizes, apart from the subject detection
// of the automatic crop.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "resize/request.h"
#include "subject/detection.h"

namespace velmora::removebg {
class RemoveBgManager;
}
namespace velmora::subject {
class SubjectDetectManager;
}

namespace velmora::resize {

struct CropBox {
  double left = 0, top = 0, width = 0, height = 0;
  bool operator==(const CropBox&) const = default;
};

struct ResizePlan {
  enum class Kind { ResizeOnly, CropThenResize } kind = Kind::ResizeOnly;
  CropBox crop;  // cropThenResize only
  std::uint32_t canvas_width = 1, canvas_height = 1;
  std::uint32_t resized_width = 1, resized_height = 1;
  std::uint32_t offset_x = 0, offset_y = 0;
  bool transparent_pad = false;
  bool not_enlarged = false;
  std::vector<ResizeWarning> warnings;
};

// What subject detection may use. The planner itself only asks whether `subjects` is there.
struct ResizeContext {
  subject::SubjectDetectManager* subjects = nullptr;
  removebg::RemoveBgManager* remove_bg = nullptr;
  subject::ModelPaths models;
};

// Every computed pixel size: 1 for v ≤ 1 or not finite, else rounded half away from zero.
std::uint32_t dimension(double v);

Result<ResizePlan> plan_resize(const imaging::RgbaImage& raster, const std::optional<std::string>& path,
                               std::uint32_t width, std::uint32_t height, const ResizeMode& mode,
                               bool without_enlargement, const ResizeContext& context);

Result<ResizePlan> plan_crop_rectangle(std::uint32_t width, std::uint32_t height, const CropBox& rect,
                                       std::uint32_t out_w, std::uint32_t out_h, bool transparent_pad,
                                       bool not_enlarged);

CropBox clamp_crop_box(CropBox box, std::uint32_t width, std::uint32_t height);

}  // namespace velmora::resize
