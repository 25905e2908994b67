#pragma once
// The image data of a PNG made on every core: rows filtered (each with the filter whose bytes sum
// smallest as signed values, the classic adaptive choice) and deflated at level 6 (its match
// search cut short on blocks where a probe shows the deep search gains nothing), or for the fast
// effort run-length deflated, in independent blocks, each primed with the 32 KiB of filtered data
// before it and closed with a sync flush, so that joined in order they form one ordinary zlib
// stream that any decoder reads. Being independent, the blocks of unchanged rows can be kept from
// one encode of an image to the next (PngBlocks).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/result.h"
#include "imaging/encode.h"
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
  PngEffort effort = PngEffort::Smallest;
};

struct PngBlock {
  std::shared_ptr<const Bytes> deflated;
  std::uint32_t crc = 0;  // of the deflated bytes, for the chunks that carry them
  std::uint32_t adler = 1;
  std::size_t length = 0;  // filtered bytes it holds
};

// The deflated blocks of the last image data made through it, and the rows changed since: the
// next rows of the same shape are deflated again only in the blocks that changed rows reach, and
// come out as the same bytes as a fresh encode. Whoever changes the image reports the rows;
// a row that is not reported is taken to be as it was.
class PngBlocks {
 public:
  // Rows [first, last) of the image are not what the kept blocks were made of.
  void rows_changed(std::uint32_t first, std::uint32_t last);
  // Forgets every block.
  void clear() { *this = PngBlocks(); }

  struct Shape {
    std::uint32_t height = 0;
    std::size_t row_bytes = 0;
    unsigned pixel_bytes = 0;
    bool drop_alpha = false;
    PngRowFilter filter = PngRowFilter::Adaptive;
    PngEffort effort = PngEffort::Smallest;
    bool operator==(const Shape&) const = default;
  };
  // Kept block `index`, ending before row `last`, when it was made of rows of the same shape and
  // rows [from, last) have not changed since; else none.
  const PngBlock* reusable(const Shape& shape, std::size_t index, std::uint32_t from, std::uint32_t last) const;
  // The blocks just made of rows of `shape`; nothing has changed since.
  void keep(const Shape& shape, std::vector<PngBlock> blocks);

 private:
  Shape shape_;
  std::vector<PngBlock> blocks_;
  std::uint32_t changed_first_ = 0, changed_last_ = 0;  // one span covering every change
};

// Hands the zlib stream to `sink` in order, in pieces, each with its CRC-32; answers the first
// failure of either. With `kept`, blocks of unchanged rows come from it, and it keeps this
// encode's blocks once all went well.
using PngSink = std::function<Status(ByteView piece, std::uint32_t crc)>;
Status compress_png_rows(const PngRows& rows, const PngSink& sink, PngBlocks* kept = nullptr);

}  // namespace velmora::imaging
