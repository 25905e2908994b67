/*
 * Builds the text of one SVG document from a set of traced paths. Each path's text is made first,
 * on several threads when there are many paths, and stored at the path's own index. One loop then
 * joins the stored texts in order, so the document does not depend on thread timing, and counts
 * the written paths and their distinct fills. A stop thrown while the paths are being written
 * comes back as an error result.
 */
#include "pathsmith/svg.h"

#include <set>
#include <tuple>

#include <fmt/format.h>

#include "clustrum/stop.h"
#include "core/ordered_work.h"

namespace velmora::pathsmith {

namespace {

constexpr std::size_t kPathsWorthThreads = 64;

bool blank(const std::string& text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string::npos; }

std::string svg_document(const SvgFile& file, std::uint32_t width, std::uint32_t height, SvgDocument& counts) {
  std::string out;
  // A starting size only: 100 paths reserve 16,256 bytes, and the string still grows past that.
  out.reserve(256 + 160 * file.paths.size());
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 {} {}\" width=\"{}\" height=\"{}\">\n",
                     file.width, file.height, width, height);
  std::vector<std::pair<std::string, clustrum::PointF>> texts(file.paths.size());
  // Each call writes only its own slot of a vector that is already full size, so calls can run at
  // the same time without a lock.
  auto text_of = [&](std::size_t i) { texts[i] = file.paths[i].path.to_svg_string(true, {0, 0}, file.path_precision); };
  // A few paths are written faster than threads start.
  if (file.paths.size() >= kPathsWorthThreads) for_each_ordered(file.paths.size(), text_of);
  else for (std::size_t i = 0; i < file.paths.size(); ++i) text_of(i);
  std::set<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>> fills;
  for (std::size_t i = 0; i < file.paths.size(); ++i) {
    const SvgPath& shape = file.paths[i];
    const auto& [d, offset] = texts[i];
    // A path with no text gets no element and adds nothing to either count.
    if (blank(d)) continue;
    // Appended piece by piece: a path's text can run to megabytes.
    out += "  <path d=\"";
    out += d;
    out += "\" fill=\"";
    shape.color.append_hex(out);
    if (offset.x != 0 || offset.y != 0) {
      out += "\" transform=\"translate(";
      clustrum::append_number(out, offset.x, std::nullopt);
      out += ',';
      clustrum::append_number(out, offset.y, std::nullopt);
      out += ')';
    }
    out += "\"/>\n";
    ++counts.path_count;
    fills.insert({shape.color.r, shape.color.g, shape.color.b});
  }
  out += "</svg>\n";
  counts.color_count = fills.size();
  return out;
}

}  // namespace

Result<SvgDocument> write_svg(const SvgFile& file, std::uint32_t width, std::uint32_t height) {
  SvgDocument document;
  try {
    document.text = svg_document(file, width, height, document);
  } catch (const clustrum::Stop& stopped) {
    return fail(stopped.what());
  }
  return document;
}

}  // namespace velmora::pathsmith
