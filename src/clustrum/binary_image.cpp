/*
 * Stores a shape as one byte a pixel, row by row, with pixel (x, y) at index y·width + x. Images
 * are made blank and then filled from points or runs moved to a rectangle's corner, or adopt a
 * ready buffer. Counting, flood filling and the search for boundary pixels then read those bytes.
 * Counting compares bytes directly, so it relies on each being exactly 0 or 1.
 */
#include "clustrum/binary_image.h"

#include <algorithm>

#include "clustrum/stop.h"

namespace velmora::clustrum {

BinaryImage BinaryImage::new_w_h(std::size_t width, std::size_t height) {
  BinaryImage image;
  image.width = width;
  image.height = height;
  image.bits_.resize(width * height);  // zeroed by the allocator
  return image;
}

BinaryImage BinaryImage::of_bits(std::size_t width, std::size_t height, PixelBytes bits) {
  // The row loops trust width and height, so the buffer must match them exactly.
  if (bits.size() != width * height) stop_out_of_bounds(width * height, bits.size());
  BinaryImage image;
  image.width = width;
  image.height = height;
  image.bits_ = std::move(bits);
  return image;
}

void BinaryImage::set_pixel(std::int64_t x, std::int64_t y, bool value) {
  const std::int64_t index = y * static_cast<std::int64_t>(width) + x;
  if (index < 0 || static_cast<std::size_t>(index) >= bits_.size())
    stop_out_of_bounds(static_cast<std::size_t>(index), bits_.size());
  bits_[static_cast<std::size_t>(index)] = value ? 1 : 0;
}

BinaryImage BinaryImage::negative() const {
  BinaryImage out = *this;
  for (auto& bit : out.bits_) bit = bit ? 0 : 1;
  return out;
}

std::size_t BinaryImage::count(bool value) const {
  const std::uint8_t want = value ? 1 : 0;
  return static_cast<std::size_t>(std::count(bits_.begin(), bits_.end(), want));
}

// Counts at least one start per 4-connected shape, sometimes more: the rows 1 0 1 and 1 1 1 form
// one shape but give two starts, at (0, 0) and (2, 0). The y == 0 and x == 0 tests come first so
// that no neighbour outside the image is read.
std::size_t BinaryImage::label_starts(bool value) const {
  const std::uint8_t want = value ? 1 : 0;
  std::size_t starts = 0;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = bits_.data() + y * width;
    for (std::size_t x = 0; x < width; ++x)
      if (row[x] == want && (y == 0 || row[x - width] != want) && (x == 0 || row[x - 1] != want)) ++starts;
  }
  return starts;
}

// Filled a run of a row at a time: a stack entry per run, not per pixel.
PixelBytes BinaryImage::reached(bool value, const std::vector<std::size_t>& seeds) const {
  const std::uint8_t want = value ? 1 : 0;
  PixelBytes mask(bits_.size());  // zeroed by the allocator
  // A pixel is open while it has the wanted value and is not yet in the mask, so the mask doubles
  // as the visited set and the fill must end.
  auto open = [&](std::size_t i) { return mask[i] == 0 && bits_[i] == want; };
  std::vector<std::size_t> stack(seeds.begin(), seeds.end());
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    // A stacked pixel may have been filled since it was pushed, through another run; a seed of the
    // other value is dropped here too.
    if (!open(i)) continue;
    const std::size_t y = i / width, row = y * width;
    std::size_t left = i, right = i;  // inclusive
    while (left > row && open(left - 1)) --left;
    while (right + 1 < row + width && open(right + 1)) ++right;
    std::fill(mask.begin() + static_cast<std::ptrdiff_t>(left), mask.begin() + static_cast<std::ptrdiff_t>(right) + 1,
              std::uint8_t{1});
    // Pushes the first pixel of each open stretch beside the run: for a run over x 2 to 6 with 2,
    // 3 and 5 open in the other row, it pushes 2 and 5. Looking no further than the run's own
    // columns keeps the fill 4-connected; the rest of a stretch is found when its entry is popped.
    auto seed_runs = [&](std::size_t other_row) {
      bool in_run = false;
      for (std::size_t x = left - row; x <= right - row; ++x) {
        const bool o = open(other_row + x);
        if (o && !in_run) stack.push_back(other_row + x);
        in_run = o;
      }
    };
    // The first row has none above it, and the unsigned subtraction would wrap there.
    if (y > 0) seed_runs(row - width);
    if (y + 1 < height) seed_runs(row + width);
  }
  return mask;
}

std::size_t BinaryImage::count_reached(bool value, const std::vector<std::size_t>& seeds) const {
  const PixelBytes mask = reached(value, seeds);
  return static_cast<std::size_t>(std::count(mask.begin(), mask.end(), std::uint8_t{1}));
}

BinaryImage BinaryImage::of_points(const std::vector<PointI>& points, const PixelRect& rect) {
  BinaryImage image = new_w_h(static_cast<std::size_t>(rect.width()), static_cast<std::size_t>(rect.height()));
  // With the rect's corner at (10, 5), the point (12, 7) sets pixel (2, 2).
  for (const PointI p : points) image.set_pixel(p.x - rect.left, p.y - rect.top, true);
  return image;
}

BinaryImage BinaryImage::of_runs(const std::vector<PixelRun>& runs, const PixelRect& rect) {
  BinaryImage image = new_w_h(static_cast<std::size_t>(rect.width()), static_cast<std::size_t>(rect.height()));
  image.set_runs(runs, rect.left, rect.top);
  return image;
}

void BinaryImage::set_runs(const std::vector<PixelRun>& runs, std::int32_t left, std::int32_t top) {
  for (const PixelRun& run : runs) {
    // Widened to 64 bits before subtracting, so that coordinates far apart cannot overflow.
    const std::int64_t y = std::int64_t{run.y} - top, x0 = std::int64_t{run.x0} - left,
                       x1 = std::int64_t{run.x1} - left;
    // An empty run sets nothing and is skipped before the bounds check, wherever it lies.
    if (x0 >= x1) continue;
    // Both ends are inclusive: at width 10, the run [3, 6) on row 2 covers indices 23 to 25.
    const std::int64_t first = y * static_cast<std::int64_t>(width) + x0, last = first + (x1 - x0) - 1;
    // Checking x1 against the width matters even when the indices fit the buffer, since a run past
    // the end of its row would spill into the next one.
    if (y < 0 || x0 < 0 || static_cast<std::size_t>(x1) > width || first < 0 ||
        static_cast<std::size_t>(last) >= bits_.size())
      stop_out_of_bounds(static_cast<std::size_t>(x0 < 0 || y < 0 ? first : last), bits_.size());
    std::fill_n(bits_.begin() + first, x1 - x0, std::uint8_t{1});
  }
}

bool is_boundary_pixel(const BinaryImage& image, std::int64_t x, std::int64_t y) {
  if (!image.get_pixel(x, y)) return false;
  const bool inside = x >= 1 && y >= 1 && x + 1 < static_cast<std::int64_t>(image.width) &&
                      y + 1 < static_cast<std::int64_t>(image.height);
  // A set pixel on the image's edge lacks a neighbour inside the image, so it is boundary whatever
  // surrounds it.
  if (!inside) return true;
  return !(image.get_pixel(x - 1, y) && image.get_pixel(x + 1, y) && image.get_pixel(x, y - 1) &&
           image.get_pixel(x, y + 1));
}

// No boundary test is needed: the first set pixel in raster order either lies on the top row or
// has an unset pixel above it.
std::optional<PointI> first_boundary_pixel(const BinaryImage& image) {
  for (std::size_t y = 0; y < image.height; ++y)
    for (std::size_t x = 0; x < image.width; ++x)
      if (image.get_pixel(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)))
        return PointI{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  return std::nullopt;
}

std::vector<PointI> image_boundary_list_transpose(const BinaryImage& image, bool transpose) {
  std::vector<PointI> out;
  const std::size_t outer = transpose ? image.width : image.height;
  const std::size_t inner = transpose ? image.height : image.width;
  for (std::size_t a = 0; a < outer; ++a)
    for (std::size_t b = 0; b < inner; ++b) {
      // Maps the loop counters back to x and y, so transposing changes only the order of the
      // points. A full 2 × 2 image gives (0, 0), (0, 1), (1, 0), (1, 1) when transposed.
      const auto x = static_cast<std::int64_t>(transpose ? a : b), y = static_cast<std::int64_t>(transpose ? b : a);
      if (is_boundary_pixel(image, x, y)) out.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
  return out;
}

}  // namespace velmora::clustrum
