#pragma once
// Separable convolution resampling of 8-bit RGBA rasters: exact kernels, a fractional source box
// (a crop and a scale are one filtering pass), colour filtered premultiplied by alpha so that
// transparent pixels lend no colour to their neighbours, rows spread over threads for large
// images. `RowResampler` takes the source row by row, so a decoder can feed it while decoding and
// the full-size raster never needs to exist.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/result.h"
#include "imaging/image.h"

namespace velmora::imaging {

enum class ResampleKernel : std::uint8_t {
  Lanczos3,    // sinc(x) · sinc(x / 3), support 3
  CatmullRom,  // cubic B = 0, C = 1/2, support 2
  Mitchell,    // cubic B = C = 1/3, support 2
  Bilinear,    // triangle, support 1
  Nearest,     // no filtering: every output pixel is one source pixel
};

// A region of the source in fractional pixels: (0.5, 0, 3000, 3000) starts half a pixel in.
struct SourceBox {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

enum class AlphaMode : std::uint8_t {
  Straight,       // input and output straight; filtered premultiplied in between
  Premultiplied,  // input already premultiplied, output left premultiplied
};

struct ResampleOptions {
  ResampleKernel kernel = ResampleKernel::Lanczos3;
  std::optional<SourceBox> box{};  // none: the whole source
  AlphaMode alpha = AlphaMode::Straight;
  unsigned threads = 0;  // 0: as many as the image's size earns, up to the processor count
};

// Resamples `src` (or its box) to width × height. Fails with "resize failed: {}" on a box outside
// the source or empty, and on a zero size.
Result<RgbaImage> resample(const RgbaImage& src, std::uint32_t width, std::uint32_t height,
                           const ResampleOptions& options = {});

// The same, fed source rows top to bottom. Always one thread; memory is the output plus a window
// of filtered rows as tall as the vertical kernel.
class RowResampler {
 public:
  static Result<RowResampler> make(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t width,
                                   std::uint32_t height, const ResampleOptions& options = {});

  // The first source row that is still needed; rows above it may be skipped by the caller.
  std::uint32_t next_row() const;
  // `count` source rows of RGBA8 starting at `next_row()`, `stride` bytes apart. Rows the box does
  // not reach are passed over; rows past the source's height are ignored.
  void push_rows(const std::uint8_t* rows, std::size_t stride, std::uint32_t count);
  bool done() const;
  // The output; call once, after `done()`.
  RgbaImage take();

  struct Plan;
  RowResampler(RowResampler&&) noexcept;
  RowResampler& operator=(RowResampler&&) noexcept;
  ~RowResampler();

 private:
  explicit RowResampler(std::unique_ptr<Plan> plan);
  std::unique_ptr<Plan> plan_;
};

}  // namespace velmora::imaging
