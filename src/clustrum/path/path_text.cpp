// SVG path text of polylines and the number text every path coordinate goes through.

#include <charconv>

#include <fmt/format.h>

#include "clustrum/path/paths.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

namespace {

template <class P, class Text>
std::string polyline_text(const std::vector<P>& points, bool close, P origin, Text point_text) {
  std::string out;
  if (points.empty()) return out;
  const auto command = [&](char letter, P point) {
    out += letter;
    out += point_text(point + origin);
    out += ' ';
  };
  command('M', points[0]);
  const std::size_t end = close ? points.size() - 1 : points.size();
  for (std::size_t i = 1; i < end; ++i) command('L', points[i]);
  if (close) out += "Z ";
  return out;
}

}  // namespace

std::string number_format(double value, std::optional<std::uint32_t> precision) {
  if (!precision) {
    char buffer[400];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, done.ptr);
  }
  if (*precision > 65535) stop("Formatting argument out of range");
  if (*precision == 0) return fmt::format("{:.0f}", value);
  std::string text = fmt::format("{:.{}f}", value, *precision);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string to_svg_string(const PathI& path, bool close, PointI origin) {
  return polyline_text(path.points, close, origin, [](PointI p) { return fmt::format("{},{}", p.x, p.y); });
}

std::string to_svg_string(const PathF& path, bool close, PointF origin, std::optional<std::uint32_t> precision) {
  return polyline_text(path.points, close, origin, [precision](PointF p) {
    return fmt::format("{},{}", number_format(p.x, precision), number_format(p.y, precision));
  });
}

}  // namespace velmora::clustrum
