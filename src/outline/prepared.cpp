/*
 * Supplies the key that decides when a preparation can be reused, and the mask and field
 * arithmetic behind it. Smoothness enters the key in whole percent and the file's time is part of
 * it, so an edited source no longer matches its old entry. The filters work on row-major buffers
 * and return new ones, while speck removal edits its mask in place.
 */
#include "outline/prepared.h"

#include <algorithm>
#include <cmath>

#include "core/file_time.h"
#include "core/paths.h"

namespace velmora::outline {

bool same_input_path(const std::string& a, const std::string& b) { return a == b || path_key(a) == path_key(b); }

// The cheap fields come first and the path comparison last. Two keys whose file times are both
// unreadable count as equal in that field.
bool PreparedOutlineKey::operator==(const PreparedOutlineKey& other) const {
  return auto_cutout == other.auto_cutout && denoise == other.denoise &&
         smoothness_percent == other.smoothness_percent && mtime_ns == other.mtime_ns &&
         same_input_path(input, other.input);
}

std::uint8_t smoothness_percent(float smoothness) {
  if (std::isnan(smoothness)) return 0;
  // Close values share an entry: 0.496 and 0.504 both give 50, and the later request gets what was
  // prepared with the earlier value.
  return static_cast<std::uint8_t>(std::lround(std::clamp(smoothness, 0.0f, 1.0f) * 100.0f));
}

PreparedOutlineKey make_key(const std::string& input, bool auto_cutout, bool denoise, float smoothness) {
  return {input, modified_ns(std::filesystem::path(input)), auto_cutout, denoise, smoothness_percent(smoothness)};
}

std::uint64_t next_file_number() {
  static std::atomic<std::uint64_t> counter{0};
  // Only uniqueness matters, so relaxed ordering is enough. The first number is 1.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// One line of the box filter: n values `stride` apart, read from `in`, written to `out`.
void box_line(const float* in, float* out, std::size_t n, std::size_t stride, std::uint32_t r) {
  const auto at = [&](std::int64_t i) {
    return in[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(n) - 1)) * stride];
  };
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  float sum = 0;
  // Fills the window around position 0, repeating the end value beyond the line. With r = 1 and
  // the values 0, 3, 6 the sum starts at 0 + 0 + 3 and the results are 1, 3, 5.
  for (std::int64_t i = -static_cast<std::int64_t>(r); i <= static_cast<std::int64_t>(r); ++i) sum += at(i);
  for (std::size_t i = 0; i < n; ++i) {
    out[i * stride] = sum * scale;
    const auto x = static_cast<std::int64_t>(i);
    // Slides the window by one, so the cost does not grow with r. It subtracts values already
    // passed, so in and out must be different buffers.
    sum += at(x + r + 1) - at(x - static_cast<std::int64_t>(r));
  }
}

}  // namespace

std::vector<float> box_blur(const std::vector<float>& values, std::uint32_t width, std::uint32_t height,
                            std::uint32_t r) {
  if (width == 0 || height == 0 || r == 0) return values;
  std::vector<float> rows(values.size());
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::size_t base = std::size_t{y} * width;
    box_line(values.data() + base, rows.data() + base, width, 1, r);
  }
  std::vector<float> out(values.size());
  for (std::uint32_t x = 0; x < width; ++x) box_line(rows.data() + x, out.data() + x, height, width, r);
  return out;
}

std::vector<float> resample_bilinear(const std::vector<float>& values, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t target_width, std::uint32_t target_height) {
  if (width == target_width && height == target_height) return values;
  std::vector<float> out(std::size_t{target_width} * target_height, 0.0f);
  if (width == 0 || height == 0 || values.empty()) return out;
  const float fx = static_cast<float>(width) / static_cast<float>(target_width);
  const float fy = static_cast<float>(height) / static_cast<float>(target_height);
  for (std::uint32_t j = 0; j < target_height; ++j) {
    // Maps pixel centre to pixel centre: going from 4 to 2 rows, the targets read at 0.5 and 2.5.
    // The clamp holds edge samples inside the source; on the last row y1 equals y0 and the weight
    // is 0.
    const float sy = std::clamp(fy * (static_cast<float>(j) + 0.5f) - 0.5f, 0.0f, static_cast<float>(height - 1));
    const auto y0 = static_cast<std::uint32_t>(std::floor(sy));
    const std::uint32_t y1 = std::min(y0 + 1, height - 1);
    const float ty = sy - static_cast<float>(y0);
    const float* row0 = values.data() + std::size_t{y0} * width;
    const float* row1 = values.data() + std::size_t{y1} * width;
    for (std::uint32_t i = 0; i < target_width; ++i) {
      const float sx = std::clamp(fx * (static_cast<float>(i) + 0.5f) - 0.5f, 0.0f, static_cast<float>(width - 1));
      const auto x0 = static_cast<std::uint32_t>(std::floor(sx));
      const std::uint32_t x1 = std::min(x0 + 1, width - 1);
      const float tx = sx - static_cast<float>(x0);
      const float top = row0[x0] + (row0[x1] - row0[x0]) * tx;
      const float bottom = row1[x0] + (row1[x1] - row1[x0]) * tx;
      out[std::size_t{j} * target_width + i] = top + (bottom - top) * ty;
    }
  }
  return out;
}

void remove_specks(std::vector<std::uint8_t>& mask, std::uint32_t width, std::uint32_t height) {
  const std::size_t n = mask.size();
  std::vector<std::uint32_t> label(n, 0);
  // Entry 0 stands for unlabelled pixels, so a label is also its index here and the maximum below
  // has an element even for an empty mask.
  std::vector<std::size_t> sizes{0};
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (!mask[start] || label[start]) continue;
    const auto id = static_cast<std::uint32_t>(sizes.size());
    std::size_t count = 0;
    stack.push_back(start);
    label[start] = id;
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      ++count;
      const std::size_t x = p % width;
      const auto visit = [&](std::size_t q) {
        // Labelled when pushed, not when popped, so a pixel enters the stack once at most. An
        // explicit stack also spares the call stack on large components.
        if (mask[q] && !label[q]) label[q] = id, stack.push_back(q);
      };
      // The column checks stop a step sideways from wrapping into the neighbouring row.
      if (x > 0) visit(p - 1);
      if (x + 1 < width) visit(p + 1);
      if (p >= width) visit(p - width);
      if (p + width < n) visit(p + width);
    }
    sizes.push_back(count);
  }
  const std::size_t largest = *std::max_element(sizes.begin(), sizes.end());
  if (largest == 0) return;
  // A largest component of 100,000 pixels sets the limit at 150; one of 5,000 would give 8, so 16
  // applies. The largest is not exempt: if it has only 10 pixels, the mask ends up empty.
  const auto threshold =
      std::max<std::size_t>(static_cast<std::size_t>(std::llround(static_cast<double>(largest) * 0.0015)), 16);
  (void)height;
  for (std::size_t p = 0; p < n; ++p)
    if (label[p] && sizes[label[p]] < threshold) mask[p] = 0;
}

bool has_usable_alpha(const imaging::RgbaImage& image) {
  std::size_t count = 0;
  const std::size_t n = std::size_t{image.width} * image.height;
  for (std::size_t i = 0; i < n; ++i) count += image.pixels[i * 4 + 3] < 245;
  // The share decides on large images: at 1000x1000 it takes 2000 such pixels, not 16. Testing n
  // first avoids dividing by zero.
  return count >= 16 && n > 0 && static_cast<double>(count) / static_cast<double>(n) >= 0.002;
}

}  // namespace velmora::outline
