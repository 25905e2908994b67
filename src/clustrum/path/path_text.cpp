// SVG path text of polylines and the number text every path coordinate goes through, appended
// straight into the caller's text: a path has thousands of numbers, and each one made as a string
// of its own was a good part of a trace's time.

#include <charconv>
#include <vector>

#include "clustrum/path/paths.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

namespace {

template <class P, class Point>
void append_polyline(std::string& out, const std::vector<P>& points, bool close, P origin, Point append_point) {
  if (points.empty()) return;
  out += 'M';
  append_point(out, points[0] + origin);
  out += ' ';
  const std::size_t end = close ? points.size() - 1 : points.size();
  for (std::size_t i = 1; i < end; ++i) {
    out += 'L';
    append_point(out, points[i] + origin);
    out += ' ';
  }
  if (close) out += "Z ";
}

void append_int(std::string& out, std::int32_t value) {
  char buffer[16];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

void append_number(std::string& out, double value, std::optional<std::uint32_t> precision) {
  char buffer[400];
  if (!precision) {
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr);
    return;
  }
  if (*precision > 65535) stop("Formatting argument out of range");
  const int digits = static_cast<int>(*precision);
  std::vector<char> large;  // only for a precision longer than the buffer holds
  char* first = buffer;
  auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  if (done.ec != std::errc()) {
    large.resize(static_cast<std::size_t>(digits) + 400);
    first = large.data();
    done = std::to_chars(first, first + large.size(), value, std::chars_format::fixed, digits);
  }
  char* last = done.ptr;
  if (digits > 0) {
    while (last > first && last[-1] == '0') --last;
    if (last > first && last[-1] == '.') --last;
  }
  out.append(first, last);
}

std::string number_format(double value, std::optional<std::uint32_t> precision) {
  std::string text;
  append_number(text, value, precision);
  return text;
}

void append_svg(std::string& out, const PathI& path, bool close, PointI origin) {
  append_polyline(out, path.points, close, origin, [](std::string& o, PointI p) {
    append_int(o, p.x);
    o += ',';
    append_int(o, p.y);
  });
}

void append_svg(std::string& out, const PathF& path, bool close, PointF origin,
                std::optional<std::uint32_t> precision) {
  append_polyline(out, path.points, close, origin, [precision](std::string& o, PointF p) {
    append_number(o, p.x, precision);
    o += ',';
    append_number(o, p.y, precision);
  });
}

std::string to_svg_string(const PathI& path, bool close, PointI origin) {
  std::string out;
  append_svg(out, path, close, origin);
  return out;
}

std::string to_svg_string(const PathF& path, bool close, PointF origin, std::optional<std::uint32_t> precision) {
  std::string out;
  append_svg(out, path, close, origin, precision);
  return out;
}

}  // namespace velmora::clustrum
