#pragma once
// Downscaling by exact area averaging (a box filter with fractional coverage): every output
// pixel is the mean of the source area it covers, colour weighted by alpha. Rows are fed one
// after another, so a decoder can shrink an image while decoding it without ever holding it at
// full size; memory is a few rows of the output.

#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace velmora::imaging {

class AreaReducer {
 public:
  // Reduces src_w × src_h to dst_w × dst_h (each 1 to the source's side). `premultiplied` says
  // the rows carry colour already multiplied by alpha (opaque rows may say either).
  AreaReducer(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t dst_w, std::uint32_t dst_h, bool premultiplied);

  // The next `count` source rows of 8-bit RGBA, `stride` bytes apart. Rows past the source's
  // height are ignored.
  void push_rows(const std::uint8_t* rows, std::size_t stride, std::uint32_t count);

  // The reduced raster with straight alpha (fully transparent pixels 0, 0, 0, 0); call once,
  // after every source row was pushed.
  RgbaImage take();

 private:
  struct Tap {
    std::uint32_t first;  // index into weights_ and source column of the first tap
    std::uint32_t count;
  };
  void reduce_row(const std::uint8_t* row);
  void emit_row();

  std::uint32_t src_w_, src_h_;
  bool premultiplied_;
  std::vector<Tap> taps_;                 // per output column
  std::vector<std::uint32_t> columns_;   // source column of every tap
  std::vector<float> weights_;            // weight of every tap (the column's sum is 1)
  std::vector<float> row_;                // current source row, reduced horizontally
  std::vector<float> sum_;                // output row being gathered, premultiplied
  std::uint32_t src_row_ = 0;             // next source row
  std::uint32_t dst_row_ = 0;             // output row being gathered
  RgbaImage out_;
};

// The whole raster at once.
RgbaImage area_reduce(const RgbaImage& image, std::uint32_t width, std::uint32_t height, bool premultiplied);

}  // namespace velmora::imaging
