#pragma once
// The image data of a PNG made on every core: rows filtered (each with the filter whose bytes sum
// smallest as signed values, the classic adaptive choice) and deflated at level 6 (its match
// search cut short on blocks where a probe shows the deep search gains nothing) in independent
// blocks, each primed with the 32 KiB of filtered data before it and closed with a sync flush, so
// that joined in order they form one ordinary zlib stream that any decoder reads.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/result.h"
#include "imaging/image.h"

namespace velmora::imaging {

enum class PngRowFilter : std::uint8_t { Adaptive, None };

struct PngRows {
  const std::uint8_t* data = nullptr;  // the first source row
  std::size_t stride = 0;              // bytes from one source row to the next
  std::uint32_t height = 0;
  std::size_t row_bytes = 0;  // bytes of one encoded row, without its filter byte
  unsigned pixel_bytes = 1;   // bytes of one pixel for the filters (1 below 8 bits a pixel)
  bool drop_alpha = false;    // the source is RGBA and the rows are RGB
  PngRowFilter filter = PngRowFilter::Adaptive;
};

// Hands the zlib stream to `sink` in order, in pieces; answers the first failure of either.
Status compress_png_rows(const PngRows& rows, const std::function<Status(ByteView)>& sink);

}  // namespace velmora::imaging
