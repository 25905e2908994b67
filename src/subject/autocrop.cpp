#include "subject/autocrop.h"

#include <algorithm>
#include <cmath>

namespace velmora::subject {
namespace {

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
    Box b{std::max(f.x - 0.15 * f.width, 0.0), std::max(f.y - 0.35 * f.height, 0.0),
          std::min(f.x + 1.15 * f.width, W), std::min(f.y + 1.2 * f.height, H)};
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

}  // namespace

Result<AutoCropPlan> compute_auto_crop(std::uint32_t width, std::uint32_t height,
                                       const std::optional<SubjectDetection>& detection, const AutoCropParams& p,
                                       bool without_enlargement) {
  if (width == 0 || height == 0) return fail("source image has zero dimensions");
  const double W = width, H = height;
  const SubjectDetection d = detection.value_or(centre_fallback(width, height));
  AutoCropPlan plan;
  plan.fallback_center = d.source == SubjectSource::FallbackCenter;

  std::optional<double> A;
  if (const auto* fs = std::get_if<FixedSize>(&p.size_spec)) {
    if (fs->width == 0 || fs->height == 0) return fail("target dimensions must be greater than 0");
    A = double(fs->width) / fs->height;
  } else if (const auto* fr = std::get_if<FixedRatio>(&p.size_spec)) {
    if (!(std::isfinite(fr->ratio_w) && std::isfinite(fr->ratio_h) && fr->ratio_w > 0 && fr->ratio_h > 0))
      return fail("target aspect ratio must be greater than 0");
    A = fr->ratio_w / fr->ratio_h;
  }

  double left, top, cw, ch;
  if (p.custom_rect) {
    const auto& c = *p.custom_rect;
    if (!(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.width) && std::isfinite(c.height)) ||
        c.width < 1 || c.height < 1)
      return fail("invalid custom auto-crop rectangle");
    left = c.x, top = c.y, cw = c.width, ch = c.height;
    plan.canvas_padded = left < -0.5 || top < -0.5 || left + cw > W + 0.5 || top + ch > H + 0.5;
  } else {
    const Box S = subject_box(d.subject, W, H);
    const auto U = p.protect_faces ? face_box(d.faces, W, H) : std::nullopt;
    const Box F = U ? union_of(S, *U) : S;
    bool clamp = true;
    if (p.strategy == AutoCropStrategy::SmartCover && A) {
      cw = std::min(W, *A * H), ch = cw / *A;
      left = S.cx() - cw / 2, top = S.cy() - ch / 2;
      if (U) {
        if (U->w() > cw) {
          left = U->cx() - cw / 2;
        } else {
          left = 0.65 * S.cx() + 0.35 * U->cx() - cw / 2;
          if (U->l < left) left = U->l;
          else if (U->r > left + cw) left = U->r - cw;
        }
        if (U->h() > ch) {
          top = U->cy() - ch / 2;
        } else {
          top = 0.4 * S.cy() + 0.6 * (U->t + 0.45 * U->h()) - ch / 2;
          if (U->t < top) top = U->t;
          else if (U->b > top + ch) top = U->b - ch;
        }
      }
    } else {
      const double m = std::isfinite(p.margin_percent) ? std::clamp(p.margin_percent, 0.0, 45.0) / 100 : 0.1;
      if (A) {
        cw = F.w() / std::max(1 - 2 * m, 0.1), ch = F.h() / std::max(1 - 2 * m, 0.1);
        if (cw / ch >= *A) ch = cw / *A;
        else cw = *A * ch;
      } else {
        const double M = p.margin_unit == AutoCropMarginUnit::Px ? double(p.margin_px) : std::max(F.w(), F.h()) * m;
        cw = F.w() + 2 * M, ch = F.h() + 2 * M;
      }
      left = F.cx() - cw / 2, top = F.cy() - ch / 2;
      if (p.overflow == AutoCropOverflow::PadCanvas) {
        plan.canvas_padded = left < -0.5 || top < -0.5 || left + cw > W + 0.5 || top + ch > H + 0.5;
        clamp = false;
      } else if (cw > W || ch > H) {
        plan.margin_clamped = true;
        if (A) {
          const double s = std::min(W / cw, H / ch);
          cw = std::max(cw * s, 1.0), ch = std::max(ch * s, 1.0);
          left = F.cx() - cw / 2, top = F.cy() - ch / 2;
          if (U) left = keep_in_view(left, cw, U->l, U->r), top = keep_in_view(top, ch, U->t, U->b);
        } else {
          const double l2 = std::max(left, 0.0), t2 = std::max(top, 0.0);
          cw = std::max(std::min(left + cw, W) - l2, 1.0), ch = std::max(std::min(top + ch, H) - t2, 1.0);
          left = l2, top = t2;
        }
      }
    }
    if (clamp) {
      const double l2 = std::clamp(left, 0.0, std::max(W - cw, 0.0)), t2 = std::clamp(top, 0.0, std::max(H - ch, 0.0));
      plan.subject_near_edge = std::fabs(l2 - left) > 0.5 || std::fabs(t2 - top) > 0.5;
      left = l2, top = t2;
    }
  }

  plan.left = left, plan.top = top, plan.width = cw, plan.height = ch;
  if (const auto* fs = std::get_if<FixedSize>(&p.size_spec)) {
    plan.output_width = fs->width, plan.output_height = fs->height;
    plan.scale = std::max(fs->width / cw, fs->height / ch);
    if (without_enlargement && plan.scale > 1.0001) {
      const double r = std::min({cw / fs->width, ch / fs->height, 1.0});
      plan.output_width = side(r * fs->width), plan.output_height = side(r * fs->height);
      plan.scale = std::max(plan.output_width / cw, plan.output_height / ch);
      plan.not_enlarged = true;
    }
  } else {
    plan.output_width = side(cw), plan.output_height = side(ch);
  }
  return plan;
}

}  // namespace velmora::subject
