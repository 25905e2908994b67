/*
 * Finds the subject by cutting the background out of a reduced copy, measuring the alpha that
 * remains, and scaling the box and centroid back to source pixels.
 */
#include "subject/birefnet.h"

#include <algorithm>

#include "removebg/manager.h"
#include "subject/vision.h"

namespace velmora::subject {

Result<std::optional<ModelSubject>> detect_with_birefnet(const imaging::RgbaImage& image,
                                                         removebg::RemoveBgManager& remove_bg,
                                                         const std::filesystem::path& model) {
  const auto small = TRY(downscale_for_detection(image, 1024));
  const auto cut = TRY(remove_bg.cutout_rgba(model, small));
  const auto stats = alpha_bounds(cut.image, 24, false);
  // Too small a remnant is a successful answer of none, not an error; in a 1024 by 512 copy that
  // means fewer than 1049 pixels.
  if (!stats || stats->coverage < 0.002) return std::optional<ModelSubject>{};
  const double W = image.width, H = image.height;
  const double sx = W / small.width, sy = H / small.height;
  ModelSubject m;
  m.subject.x = std::clamp(sx * stats->bounds.x, 0.0, W);
  m.subject.y = std::clamp(sy * stats->bounds.y, 0.0, H);
  m.subject.width = std::clamp(sx * stats->bounds.width, 1.0, W);
  m.subject.height = std::clamp(sy * stats->bounds.height, 1.0, H);
  m.centroid = {std::clamp(sx * stats->centroid.x, 0.0, W), std::clamp(sy * stats->centroid.y, 0.0, H)};
  // A cutout covering over 96 % removed almost nothing, so it is rated lower.
  m.confidence = stats->coverage > 0.96 ? 0.65 : 0.92;
  return std::optional<ModelSubject>{m};
}

}  // namespace velmora::subject
