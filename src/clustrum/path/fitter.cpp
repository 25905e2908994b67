// Least-squares cubic Bézier fitting with Newton reparameterisation, split at the point of
// largest error until a piece fits; only the first piece is ever needed here, so only the left
// side of each split is followed.

#include <cmath>
#include <tuple>

#include "clustrum/path/spline.h"

namespace velmora::clustrum {

namespace {

// Fits one cubic to the start of a run of points. fit_first_curve gives each point a parameter,
// solves for the control points along fixed end tangents and measures the worst miss. A near miss
// is refined; a bad one pulls the end back to the worst point and the fit starts again on the
// shorter run. Fit only refers to the caller's points, so they must outlive it.
PointF unit(PointF v) {
  const double length = norm(v);
  return length > 0 ? scale(v, 1 / length) : PointF{0, 0};
}

// Direction from points[from] towards the first point that differs from it, stepping by `step`.
PointF tangent(const std::vector<PointF>& p, std::size_t from, std::size_t first, std::size_t last, int step) {
  // The index is signed so that stepping back past 0 ends the loop instead of wrapping round.
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(from) + step;
       i >= static_cast<std::ptrdiff_t>(first) && i <= static_cast<std::ptrdiff_t>(last); i += step)
    if (!(p[static_cast<std::size_t>(i)] == p[from])) return unit(p[static_cast<std::size_t>(i)] - p[from]);
  return {0, 0};
}

PointF evaluate(const Bezier& b, double t) {
  const double s = 1 - t;
  return scale(b.p0, s * s * s) + scale(b.c1, 3 * s * s * t) + scale(b.c2, 3 * s * t * t) + scale(b.p3, t * t * t);
}

struct Fit {
  const std::vector<PointF>& d;
  std::size_t first, last;

  // Each parameter is the distance travelled so far over the whole: (0,0), (3,0), (3,1) give 0,
  // 0.75 and 1.
  std::vector<double> chord_parameters() const {
    std::vector<double> u{0.0};
    for (std::size_t i = first + 1; i <= last; ++i) u.push_back(u.back() + norm(d[i] - d[i - 1]));
    const double total = u.back();
    for (double& value : u) value = total > 0 ? value / total : 0;
    return u;
  }

  Bezier heuristic(PointF t1, PointF t2) const {
    const double dist = norm(d[last] - d[first]) / 3;
    return {d[first], d[first] + scale(t1, dist), d[last] + scale(t2, dist), d[last]};
  }

  // With the ends and tangent directions fixed, only the two control distances are unknown: a 2 by
  // 2 least-squares system, solved by Cramer's rule.
  Bezier generate(const std::vector<double>& u, PointF t1, PointF t2) const {
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    const PointF p0 = d[first], p3 = d[last];
    for (std::size_t i = 0; i < u.size(); ++i) {
      const double t = u[i], s = 1 - t;
      const double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
      const PointF a0 = scale(t1, b1), a1 = scale(t2, b2);
      c00 += dot(a0, a0);
      c01 += dot(a0, a1);
      c11 += dot(a1, a1);
      const PointF tmp = d[first + i] - (scale(p0, b0 + b1) + scale(p3, b2 + b3));
      x0 += dot(a0, tmp);
      x1 += dot(a1, tmp);
    }
    const double det = c00 * c11 - c01 * c01;
    const double alpha_l = det == 0 ? 0 : (x0 * c11 - x1 * c01) / det;
    const double alpha_r = det == 0 ? 0 : (c00 * x1 - c01 * x0) / det;
    const double seg = norm(p3 - p0);
    const double eps = 1e-6 * seg;
    // The negated tests send NaN to the heuristic too, along with negative or tiny distances,
    // which would turn a control point backwards or leave it on its end.
    if (!(alpha_l >= eps) || !(alpha_r >= eps)) return heuristic(t1, t2);
    return {p0, p0 + scale(t1, alpha_l), p3 + scale(t2, alpha_r), p3};
  }

  // Largest squared distance and where it is.
  std::pair<double, std::size_t> max_error(const Bezier& b, const std::vector<double>& u) const {
    double worst = 0;
    std::size_t at = (last - first + 1) / 2;
    // The ends are skipped because the curve passes through them. The index found is thus inside
    // the run, so a split always shortens it.
    for (std::size_t i = 1; i + 1 < u.size(); ++i) {
      const PointF diff = evaluate(b, u[i]) - d[first + i];
      const double dist = dot(diff, diff);
      if (dist >= worst) {
        worst = dist;
        at = i;
      }
    }
    return {worst, at};
  }

  // Moves each parameter one Newton step towards the place where diff is perpendicular to the
  // derivative q1. d1 holds the derivative's three control points; its p3 is unused.
  void reparameterize(const Bezier& b, std::vector<double>& u) const {
    const Bezier d1{scale(b.c1 - b.p0, 3), scale(b.c2 - b.c1, 3), scale(b.p3 - b.c2, 3), {}};
    for (std::size_t i = 0; i < u.size(); ++i) {
      const double t = u[i], s = 1 - t;
      const PointF q = evaluate(b, t);
      const PointF q1 = scale(d1.p0, s * s) + scale(d1.c1, 2 * s * t) + scale(d1.c2, t * t);
      const PointF q2 = scale(d1.c1 - d1.p0, 2 * s) + scale(d1.c2 - d1.c1, 2 * t);
      const PointF diff = q - d[first + i];
      const double den = dot(q1, q1) + dot(diff, q2);
      if (den != 0 && std::isfinite(den)) u[i] = t - dot(diff, q1) / den;
    }
  }
};

}  // namespace

std::optional<Bezier> fit_first_curve(const std::vector<PointF>& points, double max_error) {
  if (points.size() < 2) return std::nullopt;
  const double tolerance = max_error * max_error;
  std::size_t last = points.size() - 1;
  PointF t1 = tangent(points, 0, 0, last, 1);
  for (;;) {
    Fit fit{points, 0, last};
    const PointF t2 = tangent(points, last, 0, last, -1);
    if (last == 1) return fit.heuristic(t1, t2);
    std::vector<double> u = fit.chord_parameters();
    Bezier bezier = fit.generate(u, t1, t2);
    auto [error, split] = fit.max_error(bezier, u);
    if (error < tolerance) return bezier;
    // These are squared distances, so the factor 4 means twice the distance: with max_error 10,
    // errors from 100 up to 400 get four rounds of refinement before the run is cut.
    if (error < tolerance * 4) {
      for (int i = 0; i < 4; ++i) {
        fit.reparameterize(bezier, u);
        bezier = fit.generate(u, t1, t2);
        std::tie(error, split) = fit.max_error(bezier, u);
        if (error < tolerance) return bezier;
      }
    }
    // Follow the left piece only; the split point becomes its end.
    if (split == 0) split = 1;
    last = split;
  }
}

}  // namespace velmora::clustrum
