#include "subject/autocrop.h"

#include <algorithm>
#include <cmath>

namespace velmora::subject {
namespace {

// The framing weights; the interface's planner (ui/src/workspaces/crop/auto/planner.ts) uses the
// same, and tests/fixtures/autocrop/framing.json holds cases both must answer alike.
constexpr double kFaceRoomSide = 0.15;    // of a face's width, left of it
constexpr double kFaceRoomAbove = 0.35;   // of its height, above it (hair)
constexpr double kFaceReachRight = 1.15;  // its right edge, in face widths from its left
constexpr double kFaceReachBelow = 1.2;   // its bottom, in face heights from its top (the chin)
// Smart cover centres the crop between the subject and the faces: across by these shares of the
// subject's and the faces' centres, down by these shares of the subject's centre and the faces'
// eye line (that far down the faces).
constexpr double kCoverSubjectAcross = 0.65, kCoverFacesAcross = 0.35;
constexpr double kCoverSubjectDown = 0.4, kCoverFacesDown = 0.6;
constexpr double kFaceEyeLine = 0.45;
// Margins: a percentage of the framed box, at most this much per side, this much when not a number;
// with a ratio, the framed box keeps at least this share of the crop.
constexpr double kMaxMarginPercent = 45, kDefaultMargin = 0.1, kMinFramedShare = 0.1;
// A crop this far past the image counts as reaching out or moved; a scale this far over 1 enlarges.
constexpr double kEdgeTolerance = 0.5, kEnlargeTolerance = 1.0001;

struct Box {
  double l, t, r, b;  // left, top, right, bottom
  double w() const { return r - l; }
  double h() const { return b - t; }
  double cx() const { return (l + r) / 2; }
  double cy() const { return (t + b) / 2; }
};

Box union_of(const Box& a, const Box& b) {
  Box u{std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
  u.r = std::max(u.r, u.l + 1), u.b = std::max(u.b, u.t + 1);
  return u;
}

// Halves away from zero, at least 1 (also for non-finite sides), at most u32.
std::uint32_t side(double v) {
  if (!std::isfinite(v) || v <= 1) return 1;
  return static_cast<std::uint32_t>(std::min(std::round(v), 4294967295.0));
}

Box subject_box(const SubjectRect& s, double W, double H) {
  const double sx = std::clamp(s.x, 0.0, W - 1), sy = std::clamp(s.y, 0.0, H - 1);
  const double right = std::min(std::max(s.x + s.width, sx + 1), W);
  const double bottom = std::min(std::max(s.y + s.height, sy + 1), H);
  return {sx, sy, sx + std::max(right - sx, 1.0), sy + std::max(bottom - sy, 1.0)};
}

// Faces with room for hair above and the chin below.
std::optional<Box> face_box(const std::vector<SubjectRect>& faces, double W, double H) {
  std::optional<Box> u;
  for (const auto& f : faces) {
    if (!(std::isfinite(f.width) && std::isfinite(f.height) && f.width > 0 && f.height > 0)) continue;
    Box b{std::max(f.x - kFaceRoomSide * f.width, 0.0), std::max(f.y - kFaceRoomAbove * f.height, 0.0),
          std::min(f.x + kFaceReachRight * f.width, W), std::min(f.y + kFaceReachBelow * f.height, H)};
    b.r = std::max(b.r, b.l + 1), b.b = std::max(b.b, b.t + 1);
    u = u ? union_of(*u, b) : b;
  }
  return u;
}

// Moves a crop span [start, start + len) so that the face span shows: centred when wider.
double keep_in_view(double start, double len, double u_lo, double u_hi) {
  if (u_hi - u_lo > len) return (u_lo + u_hi) / 2 - len / 2;
  if (u_lo < start) return u_lo;
  if (u_hi > start + len) return u_hi - len;
  return start;
}

// The crop in source pixels, before the output size.
struct Crop {
  double left = 0, top = 0, width = 0, height = 0;
  bool reaches_out(double W, double H) const {
    return left < -kEdgeTolerance || top < -kEdgeTolerance || left + width > W + kEdgeTolerance ||
           top + height > H + kEdgeTolerance;
  }
};

// The width over height the size asks for; none for fitting the content.
Result<std::optional<double>> target_aspect(const AutoCropSizeSpec& spec) {
  if (const auto* fs = std::get_if<FixedSize>(&spec)) {
    if (fs->width == 0 || fs->height == 0) return fail("target dimensions must be greater than 0");
    return double(fs->width) / fs->height;
  }
  if (const auto* fr = std::get_if<FixedRatio>(&spec)) {
    if (!(std::isfinite(fr->ratio_w) && std::isfinite(fr->ratio_h) && fr->ratio_w > 0 && fr->ratio_h > 0))
      return fail("target aspect ratio must be greater than 0");
    return fr->ratio_w / fr->ratio_h;
  }
  return std::nullopt;
}

Result<Crop> custom_crop(const SubjectRect& c) {
  if (!(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.width) && std::isfinite(c.height)) || c.width < 1 ||
      c.height < 1)
    return fail("invalid custom auto-crop rectangle");
  return Crop{c.x, c.y, c.width, c.height};
}

// Smart cover: the largest crop of the ratio, centred on the subject, or between it and the faces
// and moved to show them.
Crop cover_crop(const Box& S, const std::optional<Box>& U, double A, double W, double H) {
  Crop c;
  c.width = std::min(W, A * H), c.height = c.width / A;
  if (!U) {
    c.left = S.cx() - c.width / 2, c.top = S.cy() - c.height / 2;
    return c;
  }
  const double across = kCoverSubjectAcross * S.cx() + kCoverFacesAcross * U->cx();
  const double down = kCoverSubjectDown * S.cy() + kCoverFacesDown * (U->t + kFaceEyeLine * U->h());
  c.left = keep_in_view(across - c.width / 2, c.width, U->l, U->r);
  c.top = keep_in_view(down - c.height / 2, c.height, U->t, U->b);
  return c;
}

// The framed box `F` with its margins, at the ratio when one is asked, centred on `F`.
Crop framed_crop(const Box& F, std::optional<double> A, const AutoCropParams& p) {
  const double m =
      std::isfinite(p.margin_percent) ? std::clamp(p.margin_percent, 0.0, kMaxMarginPercent) / 100 : kDefaultMargin;
  Crop c;
  if (A) {
    c.width = F.w() / std::max(1 - 2 * m, kMinFramedShare), c.height = F.h() / std::max(1 - 2 * m, kMinFramedShare);
    if (c.width / c.height >= *A) c.height = c.width / *A;
    else c.width = *A * c.height;
  } else {
    const double M = p.margin_unit == AutoCropMarginUnit::Px ? double(p.margin_px) : std::max(F.w(), F.h()) * m;
    c.width = F.w() + 2 * M, c.height = F.h() + 2 * M;
  }
  c.left = F.cx() - c.width / 2, c.top = F.cy() - c.height / 2;
  return c;
}

// A framed crop larger than the image: scaled down at its ratio (faces kept in view), else cut to
// the image.
Crop fit_in_image(Crop c, const Box& F, const std::optional<Box>& U, std::optional<double> A, double W, double H) {
  if (A) {
    const double s = std::min(W / c.width, H / c.height);
    c.width = std::max(c.width * s, 1.0), c.height = std::max(c.height * s, 1.0);
    c.left = F.cx() - c.width / 2, c.top = F.cy() - c.height / 2;
    if (U) c.left = keep_in_view(c.left, c.width, U->l, U->r), c.top = keep_in_view(c.top, c.height, U->t, U->b);
    return c;
  }
  const double l2 = std::max(c.left, 0.0), t2 = std::max(c.top, 0.0);
  c.width = std::max(std::min(c.left + c.width, W) - l2, 1.0),
  c.height = std::max(std::min(c.top + c.height, H) - t2, 1.0);
  c.left = l2, c.top = t2;
  return c;
}

// Moves the crop inside the image; true when it had to move.
bool clamp_inside(Crop& c, double W, double H) {
  const double l2 = std::clamp(c.left, 0.0, std::max(W - c.width, 0.0));
  const double t2 = std::clamp(c.top, 0.0, std::max(H - c.height, 0.0));
  const bool moved = std::fabs(l2 - c.left) > kEdgeTolerance || std::fabs(t2 - c.top) > kEdgeTolerance;
  c.left = l2, c.top = t2;
  return moved;
}

// The crop around the detected subject, and its marks in `plan`.
Crop subject_crop(const SubjectDetection& d, std::optional<double> A, const AutoCropParams& p, double W, double H,
                  AutoCropPlan& plan) {
  const Box S = subject_box(d.subject, W, H);
  const auto U = p.protect_faces ? face_box(d.faces, W, H) : std::nullopt;
  const Box F = U ? union_of(S, *U) : S;
  Crop c;
  if (p.strategy == AutoCropStrategy::SmartCover && A) {
    c = cover_crop(S, U, *A, W, H);
  } else {
    c = framed_crop(F, A, p);
    if (p.overflow == AutoCropOverflow::PadCanvas) {
      plan.canvas_padded = c.reaches_out(W, H);
      return c;
    }
    if (c.width > W || c.height > H) {
      plan.margin_clamped = true;
      c = fit_in_image(c, F, U, A, W, H);
    }
  }
  plan.subject_near_edge = clamp_inside(c, W, H);
  return c;
}

// The output size: the fixed size (or less, without enlargement), else the crop's own.
void size_output(AutoCropPlan& plan, const AutoCropSizeSpec& spec, bool without_enlargement) {
  const double cw = plan.width, ch = plan.height;
  const auto* fs = std::get_if<FixedSize>(&spec);
  if (!fs) {
    plan.output_width = side(cw), plan.output_height = side(ch);
    return;
  }
  plan.output_width = fs->width, plan.output_height = fs->height;
  plan.scale = std::max(fs->width / cw, fs->height / ch);
  if (without_enlargement && plan.scale > kEnlargeTolerance) {
    const double r = std::min({cw / fs->width, ch / fs->height, 1.0});
    plan.output_width = side(r * fs->width), plan.output_height = side(r * fs->height);
    plan.scale = std::max(plan.output_width / cw, plan.output_height / ch);
    plan.not_enlarged = true;
  }
}

}  // namespace

Result<AutoCropPlan> compute_auto_crop(std::uint32_t width, std::uint32_t height,
                                       const std::optional<SubjectDetection>& detection, const AutoCropParams& p,
                                       bool without_enlargement) {
  if (width == 0 || height == 0) return fail("source image has zero dimensions");
  const double W = width, H = height;
  const SubjectDetection d = detection.value_or(centre_fallback(width, height));
  AutoCropPlan plan;
  plan.fallback_center = d.source == SubjectSource::FallbackCenter;
  const std::optional<double> A = TRY(target_aspect(p.size_spec));
  Crop c;
  if (p.custom_rect) {
    c = TRY(custom_crop(*p.custom_rect));
    plan.canvas_padded = c.reaches_out(W, H);
  } else {
    c = subject_crop(d, A, p, W, H, plan);
  }
  plan.left = c.left, plan.top = c.top, plan.width = c.width, plan.height = c.height;
  size_output(plan, p.size_spec, without_enlargement);
  return plan;
}

}  // namespace velmora::subject
