#pragma once
// The face detector carried in the executable: BlazeFace, a short-range model with a 128 × 128
// input for faces that fill much of a picture and a full-range one with a 256 × 256 input for
// smaller faces. Each model answers, for 896 fixed anchors (a 16 × 16 grid with two anchors per
// cell and an 8 × 8 grid with six), a score logit and a box with six keypoints (the two eyes,
// nose tip, mouth centre and the two ear tragions) as offsets in input pixels from the anchor's
// centre. One patch of at most the model's side goes in at its top-left corner; the decoded
// candidates come back in the coordinates of the full image the patch was cut from.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"
#include "models/session.h"
#include "mosaic/request.h"

namespace velmora::mosaic {

enum class FaceModel { Short128, Full256 };

inline constexpr std::uint32_t model_side(FaceModel m) { return m == FaceModel::Short128 ? 128 : 256; }
inline constexpr std::size_t kAnchors = 16 * 16 * 2 + 8 * 8 * 6;
inline constexpr std::size_t kLandmarks = 6;
// Below this the full-range model's answers on textures and foliage outnumber faces.
inline constexpr float kScoreThreshold = 0.6f;

struct RawCandidate {
  std::vector<FacePoint> landmarks;
  double x = 0, y = 0, width = 0, height = 0;
  double score = 0;
};

// Where a patch lies in the full image: patch pixel (u, v) is image pixel
// (offset_x + u / scale_x, offset_y + v / scale_y). `inner_*` mark the patch edges that are not
// the image's own: a box that crosses one of them is cut off there and is left to the
// overlapping patch that holds it whole.
struct PatchPlacement {
  double offset_x = 0, offset_y = 0;
  double scale_x = 1, scale_y = 1;
  bool inner_left = false, inner_top = false, inner_right = false, inner_bottom = false;
};

// The two sessions, built together from the embedded models.
struct DetectorSessions {
  models::InferenceSession short_range;
  models::InferenceSession full_range;
};
Result<DetectorSessions> build_detector_sessions();

// The model's input: the opaque patch at the top-left, channels mapped to -1..1, the rest 0. The
// short-range graph takes it as exported, [1, side, side, 3]; the full-range graph is embedded
// rewritten for planes, [1, 3, side, side], which lets the runtime keep its blocked layout.
enum class InputLayout { Interleaved, Planar };
inline constexpr InputLayout input_layout(FaceModel m) {
  return m == FaceModel::Short128 ? InputLayout::Interleaved : InputLayout::Planar;
}
std::vector<float> detector_input(const imaging::RgbaImage& patch, std::uint32_t side, InputLayout layout);
inline constexpr std::array<std::int64_t, 4> input_shape(std::uint32_t side, InputLayout layout) {
  if (layout == InputLayout::Planar) return {1, 3, side, side};
  return {1, side, side, 3};
}

// Anchor centres in input pixels, in the models' output order (16 × 16 grid first).
struct Anchor {
  float cx, cy;
};
const std::vector<Anchor>& anchors(FaceModel model);

// Decodes the raw scores (896) and boxes (896 × 16) of one run.
std::vector<RawCandidate> decode_candidates(FaceModel model, std::span<const float> scores,
                                            std::span<const float> boxes, std::uint32_t patch_w, std::uint32_t patch_h,
                                            const PatchPlacement& place);

// One run of `model` on `patch` (at most the model's side each way) on the caller's sessions.
Result<std::vector<RawCandidate>> detect_in_patch(DetectorSessions& sessions, FaceModel model,
                                                  const imaging::RgbaImage& patch, const PatchPlacement& place);

}  // namespace velmora::mosaic
