#pragma once
// From a decoded image to the ordered list of faces: the picture made opaque over white, then
// the detector over an image pyramid (the whole picture on both models, then overlapping tiles
// at finer and finer scales down to faces of about 12 pixels, a tile too flat to hold a face not
// run), and the candidates filtered by size, merged, ordered largest first and named.

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "imaging/resample.h"
#include "mosaic/detector.h"
#include "mosaic/request.h"

namespace velmora::mosaic {

class FaceMosaicManager;

inline constexpr double kMergeOverlap = 0.3199999928474426;  // 0.32 in single precision
inline constexpr double kSmallestFace = 12;                  // pixels: the pyramid's finest scale reaches this far

// One run of the detector: which model, and the part of the image it sees.
struct PyramidWindow {
  FaceModel model = FaceModel::Full256;
  imaging::SourceBox box;              // image pixels
  std::uint32_t out_w = 0, out_h = 0;  // the box's size in model pixels
  // Candidates larger than this many model pixels are left to the coarser scales, which see them
  // whole and at a size the model knows best (none: every size is kept).
  double largest = 0;
};

// The windows for a W × H image, coarse to fine. High recall halves the step between scales.
std::vector<PyramidWindow> plan_pyramid(std::uint32_t width, std::uint32_t height, bool high_recall);

// Where a window's patch lies in a W × H image, and which of its edges are inner ones.
PatchPlacement window_placement(const PyramidWindow& win, std::uint32_t width, std::uint32_t height);

// Size floor, merge, ordering, naming and roll, for candidates of a W × H image.
std::vector<DetectedFace> finalize_candidates(std::vector<RawCandidate> candidates, std::uint32_t width,
                                              std::uint32_t height);

// Intersection over union of two boxes; 0 when they do not overlap.
double overlap(const RawCandidate& a, const RawCandidate& b);

Result<std::vector<DetectedFace>> detect_faces_rgba(FaceMosaicManager& manager, const imaging::RgbaImage& image,
                                                    bool high_recall);

// The faces of at least `threshold` confidence as regions, in the list's order.
std::vector<MosaicRegion> faces_to_regions(std::vector<DetectedFace> faces, double threshold);

}  // namespace velmora::mosaic
