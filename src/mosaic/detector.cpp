/*
 * Runs the embedded BlazeFace networks on one patch and turns their raw answers into face
 * candidates in full-image pixels. detect_in_patch drives the path: it lays the patch out as a
 * float tensor, runs the chosen model's session, joins the per-grid outputs and hands them to
 * decode_candidates. The anchor list, the joined scores and the joined boxes must keep the same
 * order, because decoding pairs them by index alone. The sessions come from the caller; the anchor
 * tables are built here once and kept.
 */
#include "mosaic/detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "embedded/face_full256.h"
#include "embedded/face_short128.h"
#include "models/ort_env.h"

namespace velmora::mosaic {
namespace {

constexpr std::size_t kBoxValues = 16;  // cx, cy, w, h, then six keypoints as x, y

// The loop order matters: row, then column, then the anchors of a cell, which share one centre.
// For side 256 the 16-cell grid has stride 16 and starts at (8, 8); the 8-cell grid has stride 32
// and starts at (16, 16). That gives 512 + 384 = 896 entries.
std::vector<Anchor> make_anchors(std::uint32_t side) {
  std::vector<Anchor> out;
  out.reserve(kAnchors);
  // Two grids: 16 × 16 cells with 2 anchors each, then 8 × 8 cells with 6.
  for (const auto& [grid, per_cell] : std::array<std::pair<int, int>, 2>{{{16, 2}, {8, 6}}}) {
    const float stride = static_cast<float>(side) / grid;
    for (int r = 0; r < grid; ++r)
      for (int c = 0; c < grid; ++c)
        for (int k = 0; k < per_cell; ++k) out.push_back({(c + 0.5f) * stride, (r + 0.5f) * stride});
  }
  return out;
}

std::span<const std::byte> bytes_of(std::string_view data) {
  return {reinterpret_cast<const std::byte*>(data.data()), data.size()};
}

Result<models::InferenceSession> build_one(Ort::Env& env, std::string_view model) {
  models::SessionOptions options;
  options.cpu_provider_arena = false;
  // A detection runs its windows side by side on the session, one thread each: a small network
  // keeps one thread busy, while splitting each run across threads mostly waits on them.
  options.intra_op_threads = 1;
  auto session = models::InferenceSession::from_bytes(env, bytes_of(model), options);
  if (!session) return fail("cannot load embedded BlazeFace ONNX model: {}", session.error());
  return session;
}

float sigmoid(float logit) { return 1.0f / (1.0f + std::exp(-std::clamp(logit, -100.0f, 100.0f))); }

}  // namespace

Result<DetectorSessions> build_detector_sessions() {
  Ort::Env* env = TRY(models::shared_ort_environment());
  auto short_range = TRY(build_one(*env, embedded::face_short128()));
  auto full_range = TRY(build_one(*env, embedded::face_full256()));
  // Both members have the same type, so swapping the arguments would compile and feed each model
  // the other's input shape.
  return DetectorSessions{std::move(short_range), std::move(full_range)};
}

const std::vector<Anchor>& anchors(FaceModel model) {
  // Built on the first call, once even when several threads arrive together, and handed out by
  // reference afterwards.
  static const std::vector<Anchor> short_range = make_anchors(128);
  static const std::vector<Anchor> full_range = make_anchors(256);
  return model == FaceModel::Short128 ? short_range : full_range;
}

std::vector<float> detector_input(const imaging::RgbaImage& patch, std::uint32_t side, InputLayout layout) {
  const std::size_t plane = std::size_t{side} * side;
  // The zeros remain to the right of and below a patch smaller than the model; on the -1..1 scale
  // they stand for mid-grey, since 127.5 maps to 0.
  std::vector<float> out(plane * 3, 0.0f);
  // A patch larger than the model is cropped, so the writes stay inside the buffer.
  const std::uint32_t w = std::min(patch.width, side), h = std::min(patch.height, side);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* s = patch.pixels.data() + std::size_t{y} * patch.stride();
    const std::size_t row = std::size_t{y} * side;
    if (layout == InputLayout::Interleaved) {
      float* d = out.data() + row * 3;
      for (std::uint32_t x = 0; x < w; ++x, s += 4, d += 3)
        for (int c = 0; c < 3; ++c) d[c] = s[c] / 127.5f - 1.0f;
    } else {
      float* r = out.data() + row;
      float* g = r + plane;
      float* b = g + plane;
      for (std::uint32_t x = 0; x < w; ++x, s += 4)
        r[x] = s[0] / 127.5f - 1.0f, g[x] = s[1] / 127.5f - 1.0f, b[x] = s[2] / 127.5f - 1.0f;
    }
  }
  return out;
}

std::vector<RawCandidate> decode_candidates(FaceModel model, std::span<const float> scores,
                                            std::span<const float> boxes, std::uint32_t patch_w, std::uint32_t patch_h,
                                            const PatchPlacement& place) {
  std::vector<RawCandidate> out;
  const auto& grid = anchors(model);
  const std::size_t n = std::min({grid.size(), scores.size(), boxes.size() / kBoxValues});
  const double pw = patch_w, ph = patch_h;
  constexpr double kEdge = 1.0;  // a box this close to an inner edge is taken as cut by it
  for (std::size_t i = 0; i < n; ++i) {
    const float score = sigmoid(scores[i]);
    // Negated so that a NaN score is dropped as well. A logit of 0 gives 0.5 and fails; about 0.41
    // is needed to reach 0.6.
    if (!(score >= kScoreThreshold)) continue;
    const float* b = boxes.data() + i * kBoxValues;
    const double cx = double(b[0]) + grid[i].cx, cy = double(b[1]) + grid[i].cy;
    const double bw = b[2], bh = b[3];
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(bw > 0) || !(bh > 0)) continue;
    double x0 = cx - bw / 2, y0 = cy - bh / 2, x1 = cx + bw / 2, y1 = cy + bh / 2;
    // A box at an inner edge is dropped, one at the image's own border is clipped below. With pw =
    // 256, x1 = 255.5 is dropped if the right edge is inner; x1 = 260 at the image border becomes
    // 256.
    if ((place.inner_left && x0 < kEdge) || (place.inner_top && y0 < kEdge) || (place.inner_right && x1 > pw - kEdge) ||
        (place.inner_bottom && y1 > ph - kEdge))
      continue;
    x0 = std::clamp(x0, 0.0, pw), x1 = std::clamp(x1, 0.0, pw);
    y0 = std::clamp(y0, 0.0, ph), y1 = std::clamp(y1, 0.0, ph);
    RawCandidate c;
    // The scale is patch pixels per image pixel, hence the division: x0 = 64 at scale 0.5 and
    // offset 100 lands at image x = 228.
    c.x = place.offset_x + x0 / place.scale_x, c.y = place.offset_y + y0 / place.scale_y;
    c.width = (x1 - x0) / place.scale_x, c.height = (y1 - y0) / place.scale_y;
    // Measured in image pixels; this also removes boxes wholly outside the patch, which the clamp
    // reduced to no width or height.
    if (c.width < 4 || c.height < 4) continue;
    c.score = score;
    c.landmarks.reserve(kLandmarks);
    for (std::size_t k = 0; k < kLandmarks; ++k) {
      const double kx = std::clamp(double(b[4 + 2 * k]) + grid[i].cx, 0.0, pw);
      const double ky = std::clamp(double(b[5 + 2 * k]) + grid[i].cy, 0.0, ph);
      c.landmarks.push_back({place.offset_x + kx / place.scale_x, place.offset_y + ky / place.scale_y});
    }
    out.push_back(std::move(c));
  }
  return out;
}

Result<std::vector<RawCandidate>> detect_in_patch(DetectorSessions& sessions, FaceModel model,
                                                  const imaging::RgbaImage& patch, const PatchPlacement& place) {
  const std::uint32_t side = model_side(model);
  const InputLayout layout = input_layout(model);
  auto input = detector_input(patch, side, layout);
  const auto shape = input_shape(side, layout);
  auto tensor = models::float_tensor(input, shape);
  if (!tensor) return fail("cannot create BlazeFace input tensor: {}", tensor.error());
  auto& session = model == FaceModel::Short128 ? sessions.short_range : sessions.full_range;
  const models::NamedInput inputs[] = {{"input:0", &*tensor}};
  auto outputs = session.run(inputs);
  if (!outputs) return fail("BlazeFace inference failed: {}", outputs.error());
  // Scores and boxes come split by grid: the 16 × 16 grid's, then the 8 × 8 grid's.
  constexpr std::array<std::string_view, 4> names = {"Identity:0", "Identity_1:0", "Identity_2:0", "Identity_3:0"};
  std::array<std::span<const float>, 4> parts;
  for (std::size_t k = 0; k < names.size(); ++k) {
    auto index = outputs->find(names[k]);
    if (!index) return fail("BlazeFace missing output tensor {}", names[k]);
    auto values = outputs->floats(*index);
    if (!values) return fail("cannot extract {}: {}", names[k], values.error());
    parts[k] = values->values;
  }
  // Joining the 16 × 16 part first matches make_anchors; the other way round, scores and boxes
  // would be read against the wrong anchors.
  std::vector<float> scores(parts[0].begin(), parts[0].end());
  scores.insert(scores.end(), parts[1].begin(), parts[1].end());
  std::vector<float> boxes(parts[2].begin(), parts[2].end());
  boxes.insert(boxes.end(), parts[3].begin(), parts[3].end());
  // The part of the input the patch really covers, so boxes are clipped where the picture ends and
  // not where the zero padding ends.
  const std::uint32_t pw = std::min(patch.width, side), ph = std::min(patch.height, side);
  return decode_candidates(model, scores, boxes, pw, ph, place);
}

}  // namespace velmora::mosaic
