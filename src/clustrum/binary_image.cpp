#include "clustrum/binary_image.h"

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

BinaryImage BinaryImage::of_points(const std::vector<PointI>& points, const PixelRect& rect) {
  BinaryImage image = new_w_h(static_cast<std::size_t>(rect.width()), static_cast<std::size_t>(rect.height()));
  for (const PointI p : points) image.set_pixel(p.x - rect.left, p.y - rect.top, true);
  return image;
}

namespace {

constexpr std::uint16_t kLabelLimit = 65535;

struct Labeller {
  const BinaryImage& image;
  std::vector<std::uint16_t> labels;
  BinaryClusterSet set;
  std::uint16_t next = 0;

  std::uint16_t label_at(std::size_t x, std::size_t y) const { return labels[y * image.width + x]; }

  void merge(std::uint16_t from, std::uint16_t to) {
    auto& source = set.clusters[from];
    auto& target = set.clusters[to];
    for (const PointI p : source.points) {
      const auto index = static_cast<std::size_t>(p.y) * image.width + static_cast<std::size_t>(p.x);
      if (index < labels.size()) labels[index] = to;
    }
    target.points.insert(target.points.end(), source.points.begin(), source.points.end());
    source.points.clear();
    target.rect.merge(source.rect);
  }

  void assign(std::size_t x, std::size_t y, std::uint16_t label) {
    const auto px = static_cast<std::int32_t>(x), py = static_cast<std::int32_t>(y);
    set.rect.add_pixel(px, py);
    labels[y * image.width + x] = label;
    set.clusters[label].points.push_back({px, py});
    set.clusters[label].rect.add_pixel(px, py);
  }

  void create(std::size_t x, std::size_t y) {
    const auto px = static_cast<std::int32_t>(x), py = static_cast<std::int32_t>(y);
    BinaryCluster cluster{{{px, py}}, {px, py, px + 1, py + 1}};
    if (next < set.clusters.size()) set.clusters[next] = std::move(cluster);
    else set.clusters.push_back(std::move(cluster));
    labels[y * image.width + x] = next;
    set.rect.add_pixel(px, py);
    ++next;
    if (next == kLabelLimit) stop("overflow");
  }

  // `row` and `above` are the bits of rows y and y − 1 (above is null on the first row).
  void visit(std::size_t x, std::size_t y, const std::uint8_t* row, const std::uint8_t* above, bool diagonal) {
    const bool cur = row[x] != 0;
    if (!diagonal && !cur) return;
    const bool up = above && above[x] != 0;
    const bool left = x >= 1 && row[x - 1] != 0;
    const bool upleft = diagonal && above && x >= 1 && above[x - 1] != 0;
    std::uint16_t lu = y >= 1 ? label_at(x, y - 1) : 0;
    std::uint16_t ll = x >= 1 ? label_at(x - 1, y) : 0;
    const std::uint16_t lul = x >= 1 && y >= 1 ? label_at(x - 1, y - 1) : 0;
    if (up && left && ll != lu) {
      if (set.clusters[ll].points.size() > set.clusters[lu].points.size()) {
        merge(lu, ll);
        lu = ll;
      } else {
        merge(ll, lu);
        if (ll == static_cast<std::uint16_t>(next - 1) && set.clusters.size() == next) next = ll;
        ll = lu;
      }
    }
    if (!cur) return;
    if (up) assign(x, y, lu);
    else if (left) assign(x, y, ll);
    else if (upleft) assign(x, y, lul);
    else create(x, y);
  }
};

}  // namespace

BinaryClusterSet BinaryImage::to_clusters(bool diagonal) const {
  Labeller labeller{*this, std::vector<std::uint16_t>(bits_.size(), 0), {}, 0};
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = bits_.data() + y * width;
    const std::uint8_t* above = y >= 1 ? row - width : nullptr;
    for (std::size_t x = 0; x < width; ++x) labeller.visit(x, y, row, above, diagonal);
  }
  BinaryClusterSet out;
  out.rect = labeller.set.rect;
  for (auto& cluster : labeller.set.clusters)
    if (!cluster.points.empty()) out.clusters.push_back(std::move(cluster));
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
