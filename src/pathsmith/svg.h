#pragma once
// The SVG document of a trace: one path element per shape, each written relative to its first
// point and placed with a translate.

#include <cstdint>
#include <string>

#include "core/result.h"
#include "pathsmith/converter.h"

namespace velmora::pathsmith {

struct SvgDocument {
  std::string text;
  std::size_t path_count = 0;
  std::size_t color_count = 0;  // distinct fills among the written paths
};

// viewBox is the traced size, width and height the source's; the error is a stop of the path text.
Result<SvgDocument> write_svg(const SvgFile& file, std::uint32_t width, std::uint32_t height);

}  // namespace velmora::pathsmith
