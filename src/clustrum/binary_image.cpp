#include "clustrum/binary_image.h"

#include <algorithm>

#include "clustrum/stop.h"

namespace velmora::clustrum {

BinaryImage BinaryImage::new_w_h(std::size_t width, std::size_t height) {
  BinaryImage image;
  image.width = width;
  image.height = height;
  image.bits_.assign(width * height, 0);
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
std::vector<std::uint8_t> BinaryImage::reached(bool value, const std::vector<std::size_t>& seeds) const {
  const std::uint8_t want = value ? 1 : 0;
  std::vector<std::uint8_t> mask(bits_.size(), 0);
  auto open = [&](std::size_t i) { return mask[i] == 0 && bits_[i] == want; };
  std::vector<std::size_t> stack(seeds.begin(), seeds.end());
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    if (!open(i)) continue;
    const std::size_t y = i / width, row = y * width;
    std::size_t left = i, right = i;  // inclusive
    while (left > row && open(left - 1)) --left;
    while (right + 1 < row + width && open(right + 1)) ++right;
    std::fill(mask.begin() + static_cast<std::ptrdiff_t>(left), mask.begin() + static_cast<std::ptrdiff_t>(right) + 1,
              std::uint8_t{1});
    auto seed_runs = [&](std::size_t other_row) {
      bool in_run = false;
      for (std::size_t x = left - row; x <= right - row; ++x) {
        const bool o = open(other_row + x);
        if (o && !in_run) stack.push_back(other_row + x);
        in_run = o;
      }
    };
    if (y > 0) seed_runs(row - width);
    if (y + 1 < height) seed_runs(row + width);
  }
  return mask;
}

std::size_t BinaryImage::count_reached(bool value, const std::vector<std::size_t>& seeds) const {
  const std::vector<std::uint8_t> mask = reached(value, seeds);
  return static_cast<std::size_t>(std::count(mask.begin(), mask.end(), std::uint8_t{1}));
}

BinaryImage BinaryImage::enclosed() const {
  std::vector<std::size_t> border;
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; x += (y == 0 || y + 1 == height) ? 1 : std::max<std::size_t>(width - 1, 1))
      border.push_back(y * width + x);
  const std::vector<std::uint8_t> outside = reached(false, border);
  BinaryImage holes = new_w_h(width, height);
  for (std::size_t i = 0; i < bits_.size(); ++i) holes.bits_[i] = !bits_[i] && !outside[i] ? 1 : 0;
  return holes;
}

BinaryImage BinaryImage::of_points(const std::vector<PointI>& points, const PixelRect& rect) {
  BinaryImage image = new_w_h(static_cast<std::size_t>(rect.width()), static_cast<std::size_t>(rect.height()));
  for (const PointI p : points) image.set_pixel(p.x - rect.left, p.y - rect.top, true);
  return image;
}

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Labels pixels in one raster pass. Shapes live in numbered slots: a new shape takes the next
// slot, two shapes that meet are joined into the larger one's slot (the upper one's on a tie),
// and the last slot is taken again when the shape in it was the one joined away. Joins are
// recorded in a union-find forest rather than by relabelling pixels, and the pixels are handed
// to their shapes in a second pass, in raster order. Only two rows of pixel labels are kept;
// the node of every set pixel is recorded in raster order for the second pass.
struct Labeller {
  const std::uint8_t* bits;
  std::size_t width;
  std::vector<std::uint32_t> above, row;  // the nodes of rows y − 1 and y, for set pixels
  std::vector<std::uint32_t> nodes;       // the node of each set pixel, in raster order
  std::vector<std::uint32_t> parent;  // per node
  std::vector<std::uint32_t> slot_of; // per root node
  std::vector<std::uint32_t> count;   // pixels, per root node
  std::vector<std::uint32_t> slot_root;  // the root in each slot, kNone while a slot is empty
  std::uint32_t next = 0;

  std::uint32_t find(std::uint32_t n) {
    while (parent[n] != n) {
      parent[n] = parent[parent[n]];
      n = parent[n];
    }
    return n;
  }

  // Joins the shape of root `from` into that of root `to`, emptying from's slot.
  void merge(std::uint32_t from, std::uint32_t to) {
    parent[from] = to;
    count[to] += count[from];
    count[from] = 0;
    slot_root[slot_of[from]] = kNone;
  }

  void assign(std::size_t x, std::uint32_t root) {
    row[x] = root;
    nodes.push_back(root);
    count[root] += 1;
  }

  void create(std::size_t x) {
    const auto node = static_cast<std::uint32_t>(parent.size());
    parent.push_back(node);
    slot_of.push_back(next);
    count.push_back(1);
    if (next < slot_root.size()) slot_root[next] = node;
    else slot_root.push_back(node);
    row[x] = node;
    nodes.push_back(node);
    ++next;
    if (next == kLabelLimit) stop("overflow");
  }

  // Shapes are told apart by their roots: each live shape has its own slot.
  void visit(std::size_t x, std::size_t y, bool diagonal) {
    const std::size_t i = y * width + x;
    const bool cur = bits[i] != 0;
    if (!diagonal && !cur) return;
    const bool up = y >= 1 && bits[i - width] != 0;
    const bool left = x >= 1 && bits[i - 1] != 0;
    const bool upleft = diagonal && y >= 1 && x >= 1 && bits[i - width - 1] != 0;
    std::uint32_t ru = up ? find(above[x]) : kNone;
    std::uint32_t rl = left ? find(row[x - 1]) : kNone;
    if (up && left && rl != ru) {
      if (count[rl] > count[ru]) {
        merge(ru, rl);
        ru = rl;
      } else {
        const std::uint32_t ll = slot_of[rl];
        merge(rl, ru);
        if (ll == next - 1 && slot_root.size() == next) next = ll;
        rl = ru;
      }
    }
    if (!cur) return;
    if (up) assign(x, ru);
    else if (left) assign(x, rl);
    else if (upleft) assign(x, find(above[x - 1]));
    else create(x);
  }

  std::uint32_t size_in(std::uint32_t slot) const {
    return slot_root[slot] == kNone ? 0 : count[slot_root[slot]];
  }
};

}  // namespace

BinaryClusterSet BinaryImage::to_clusters(bool diagonal) const {
  Labeller labeller{bits_.data(), width, std::vector<std::uint32_t>(width, kNone),
                    std::vector<std::uint32_t>(width, kNone), {}, {}, {}, {}, {}, 0};
  labeller.nodes.reserve(count(true));
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) labeller.visit(x, y, diagonal);
    std::swap(labeller.above, labeller.row);
  }
  // The shapes in slot order, then each pixel to its shape.
  std::vector<std::uint32_t> out_of_slot(labeller.slot_root.size(), kNone);
  BinaryClusterSet out;
  for (std::uint32_t slot = 0; slot < labeller.slot_root.size(); ++slot) {
    const std::uint32_t n = labeller.size_in(slot);
    if (n == 0) continue;
    out_of_slot[slot] = static_cast<std::uint32_t>(out.clusters.size());
    out.clusters.emplace_back().points.reserve(n);
  }
  std::vector<std::uint32_t> out_of_node(labeller.parent.size());
  for (std::uint32_t node = 0; node < out_of_node.size(); ++node)
    out_of_node[node] = out_of_slot[labeller.slot_of[labeller.find(node)]];
  const std::uint32_t* node = labeller.nodes.data();
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = bits_.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      if (!row[x]) continue;
      const auto px = static_cast<std::int32_t>(x), py = static_cast<std::int32_t>(y);
      BinaryCluster& cluster = out.clusters[out_of_node[*node++]];
      cluster.points.push_back({px, py});
      cluster.rect.add_pixel(px, py);
      out.rect.add_pixel(px, py);
    }
  }
  return out;
}

bool is_boundary_pixel(const BinaryImage& image, std::int64_t x, std::int64_t y) {
  if (!image.get_pixel(x, y)) return false;
  const bool inside = x >= 1 && y >= 1 && x + 1 < static_cast<std::int64_t>(image.width) &&
                      y + 1 < static_cast<std::int64_t>(image.height);
  if (!inside) return true;
  return !(image.get_pixel(x - 1, y) && image.get_pixel(x + 1, y) && image.get_pixel(x, y - 1) &&
           image.get_pixel(x, y + 1));
}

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
      const auto x = static_cast<std::int64_t>(transpose ? a : b), y = static_cast<std::int64_t>(transpose ? b : a);
      if (is_boundary_pixel(image, x, y)) out.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
  return out;
}

}  // namespace velmora::clustrum
