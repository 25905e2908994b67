// Spline mode: a smoothed outline cut at its splice points into runs, each fitted with one cubic.

#include "clustrum/path/spline.h"

#include <array>
#include <cmath>

#include "clustrum/stop.h"

namespace velmora::clustrum {

namespace {

// Turns a smoothed closed outline into a chain of cubics. from_path_f64 asks splice_flags where to
// cut, copies the points between neighbouring cuts into a run, and has fit_segment make one cubic
// of each run, with fix_inflection untangling its control points. Neighbouring runs share their
// cut point, so the segments join and the last one ends where the first began. append_svg relies
// on the resulting 1 + 3n layout.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The difference of two angles can reach almost a full turn either way: -270 degrees becomes 90,
// and 270 becomes -90.
double wrap(double turn) {
  // The turn formula applied to an angle difference: into (−π, π].
  double t = turn < 0 ? turn + kTwoPi : turn;
  if (t > kPi) t -= kTwoPi;
  return t;
}

// Cuts where the outline starts to bend the other way, or where the turn summed since the last cut
// reaches the threshold. At 45 degrees, turns of 20, 20, 20 cut at the third (sum 60), and the sum
// restarts from 0.
std::vector<bool> splice_flags(const std::vector<PointF>& points, double threshold) {
  const std::vector<double> turns = closed_path_turns(points);
  std::vector<bool> flags(turns.size(), false);
  if (turns.empty()) return flags;
  double acc = turns[0];
  if (std::abs(acc) >= threshold) {
    flags[0] = true;
    acc = 0;
  }
  bool sign = !std::signbit(turns[0]);
  for (std::size_t i = 1; i < turns.size(); ++i) {
    const bool s = !std::signbit(turns[i]);
    if (s != sign) {
      flags[i] = true;
      sign = s;
    }
    acc += turns[i];
    if (std::abs(acc) >= threshold) flags[i] = true;
    if (flags[i]) acc = 0;
  }
  return flags;
}

// Where two control points would cross over, they meet at the crossing of the two tangent lines.
void fix_inflection(PointF first, PointF& c1, PointF& c2, PointF end) {
  const double a0 = direction_angle(first - end), a1 = direction_angle(c1 - first), a2 = direction_angle(c2 - c1);
  const double t1 = wrap(a1 - a0), t2 = wrap(a2 - a1);
  if (std::signbit(t1) == std::signbit(t2)) return;
  const PointF v = c1 - first;
  const double den = v.x * (end.y - c2.y) - v.y * (end.x - c2.x);
  const double num = (first.y - c2.y) * (end.x - c2.x) - (first.x - c2.x) * (end.y - c2.y);
  if (std::abs(den) >= 1e-7) {
    // With first (0,0), c1 (6,6), c2 (2,6) and end (8,0), num is -48 and den -72, so both controls
    // move to (4,4).
    c1 = c2 = first + scale(v, num / den);
  } else if (std::abs(v.x * (first.y - c2.y) - (first.x - c2.x) * v.y) < 1e-7 && std::abs(num) < 1e-7) {
    // Here all four points lie on one line, which has no single crossing. Parallel lines that are
    // apart leave the controls as they are.
    c1 = c2 = scale(first + c1, 0.5);
  }
}

std::array<PointF, 4> fit_segment(const std::vector<PointF>& run) {
  const auto curve = fit_first_curve(run, 10.0);
  if (!curve) return {};
  PointF c1 = curve->c1, c2 = curve->c2;
  // The fitted curve may stop short of the run's end, so the ends come from the run itself;
  // otherwise neighbouring segments would not meet.
  const PointF first = run.front(), end = run.back();
  fix_inflection(first, c1, c2, end);
  return {first, c1, c2, end};
}

}  // namespace

Spline Spline::from_image(const BinaryImage& image, bool clockwise, std::size_t max_iterations,
                          double corner_threshold, double outset_ratio, double segment_length,
                          double splice_threshold) {
  const PathI polygon = image_to_path(image, clockwise, PathMode::Polygon);
  const PathF smoothed = smooth(polygon, corner_threshold, outset_ratio, segment_length, max_iterations);
  return from_path_f64(smoothed, splice_threshold);
}

Spline Spline::from_path_f64(const PathF& path, double splice_threshold) {
  const auto& p = path.points;
  const std::size_t n = p.size();
  if (n == 0) stop_out_of_bounds(0, 0);
  // A lone point is the mark of an outline too small to draw: append_svg writes nothing for it.
  if (n < 3) return Spline{{PointF{0, 0}}};
  if (n == 3) return Spline{{p[0], p[1], p[1], p[1]}};
  const std::size_t last = n - 1;
  const std::vector<bool> flags = splice_flags(p, splice_threshold);
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) cuts.push_back(i);
  if (cuts.empty()) cuts.push_back(0);
  // One cut would give a run that starts and ends at the same point, so a second is added half way
  // round: with last 10 and a cut at 7, it is (7 + 5) % 10 = 2.
  if (cuts.size() == 1) cuts.push_back((cuts[0] + last / 2) % last);
  Spline spline;
  std::vector<PointF> run;
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    const std::size_t e = cuts[k], f = cuts[(k + 1) % cuts.size()];
    run.clear();
    if (e < f) {
      run.assign(p.begin() + static_cast<std::ptrdiff_t>(e), p.begin() + static_cast<std::ptrdiff_t>(f) + 1);
    } else {
      // The run passes the end of the list. It stops before p[last], which repeats p[0], so that
      // point is not taken twice.
      run.assign(p.begin() + static_cast<std::ptrdiff_t>(e), p.begin() + static_cast<std::ptrdiff_t>(last));
      run.insert(run.end(), p.begin(), p.begin() + static_cast<std::ptrdiff_t>(f) + 1);
    }
    const auto segment = fit_segment(run);
    // Later segments leave out their start, which is the end of the one before.
    if (k == 0) spline.points.push_back(segment[0]);
    spline.points.insert(spline.points.end(), segment.begin() + 1, segment.end());
  }
  return spline;
}

std::string Spline::to_svg_string(bool close, PointF offset, std::optional<std::uint32_t> precision) const {
  std::string out;
  append_svg(out, close, offset, precision);
  return out;
}

void Spline::append_svg(std::string& out, bool close, PointF offset, std::optional<std::uint32_t> precision) const {
  if (points.size() <= 3) return;
  if ((points.size() - 1) % 3 != 0) stop("Invalid spline! Length must be 1+3n.");
  auto coord = [&](PointF p) {
    const PointF q = p + offset;
    append_number(out, q.x, precision);
    out += ' ';
    append_number(out, q.y, precision);
  };
  out += 'M';
  coord(points[0]);
  out += ' ';
  for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
    out += 'C';
    coord(points[i]);
    out += ' ';
    coord(points[i + 1]);
    out += ' ';
    coord(points[i + 2]);
    out += ' ';
  }
  // The trailing space lets another path's text follow directly.
  if (close) out += "Z ";
}

}  // namespace velmora::clustrum
