// The two stages of the colour clustering, one bounded tick at a time.

#include <algorithm>

#include "clustrum/color_clusters/clusters.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

// The pixels leave the builder before the rest moves into rules_, so rules_.pixels is a moved-from
// buffer and pixels_ is the one to read.
BuilderImpl::BuilderImpl(Builder builder)
    : pixels_(std::move(builder.pixels)), width_(builder.width), height_(builder.height) {
  rules_ = std::move(builder);
  // Room for a cluster a pixel, the most stage 1 can make (within a bound for huge pictures):
  // reserved address space costs nothing until a cluster lands in it, and the growing vector no
  // longer copies itself into freshly faulted pages each time it doubles.
  clusters_.reserve(std::min<std::size_t>(pixels_.size() / 4 + 1, std::size_t{1} << 22));
  clusters_.emplace_back();
  cluster_indices_.assign(pixels_.size() / 4, 0);
}

// Relabels and moves all pixels of one cluster, leaving its slot empty so that other indices stay
// valid. The two must differ, since a vector cannot insert its own range. Residue sums are not
// carried over here: finish_stage_1 sets them later and merge_cluster_into adds them itself.
void BuilderImpl::combine_clusters(ClusterIndex from, ClusterIndex to) {
  ColorCluster& source = clusters_[from];
  ColorCluster& target = clusters_[to];
  for (const std::uint32_t p : source.indices) cluster_indices_[p] = to;
  target.indices.insert(target.indices.end(), source.indices.begin(), source.indices.end());
  source.indices.clear();
  target.color_sum.add(source.color_sum);
  target.area += source.area;
  target.rect.merge(source.rect);
  source.rect = {};
  source.color_sum = {};
  source.area = 0;
}

void BuilderImpl::join(ClusterIndex c, std::uint32_t i, std::uint32_t x, std::uint32_t y, Color cur,
                       bool set_index) {
  if (set_index) cluster_indices_[i] = c;
  ColorCluster& cluster = clusters_[c];
  cluster.indices.push_back(i);
  cluster.color_sum.add(cur);
  cluster.area += 1;
  cluster.rect.add_pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

// Looks only above and to the left, where the row-by-row walk has already been. First the left and
// upper clusters may be united, then the pixel joins a cluster or starts one.
void BuilderImpl::stage_1_pixel(std::uint32_t i, std::uint32_t x, std::uint32_t y) {
  // Every pixel index below the pixel count is inside the buffer, so the neighbours exist
  // exactly when they lie inside the image.
  const bool has_up = y >= 1, has_left = x >= 1, has_upleft = has_up && has_left;
  const Color c = pixel(i);
  const Color up = has_up ? pixel(i - width_) : Color{}, left = has_left ? pixel(i - 1) : Color{};
  const Color upleft = has_upleft ? pixel(i - width_ - 1) : Color{};
  ClusterIndex cu = has_up ? cluster_indices_[i - width_] : 0;
  ClusterIndex cl = has_left ? cluster_indices_[i - 1] : 0;
  const ClusterIndex cul = has_upleft ? cluster_indices_[i - width_ - 1] : 0;
  const Builder& rules = rules_;
  // Without diagonal_merge the left and upper pixels touch only at a corner, so this pixel must
  // match both to connect them.
  if (cu != cl && has_up && has_left && rules.same_color(left, up) &&
      (rules.diagonal_merge || (rules.same_color(c, left) && rules.same_color(c, up)))) {
    // The smaller cluster is relabelled, as the cost follows its pixel count. The stale index is
    // then replaced, or the pixel could join the emptied cluster.
    if (clusters_[cl].indices.size() > clusters_[cu].indices.size()) {
      combine_clusters(cu, cl);
      cu = cl;
    } else {
      combine_clusters(cl, cu);
      // Reuses the slot of the newest cluster once absorbed: with next_index_ and the size both 5
      // and cl 4, next_index_ drops to 4 and the next fresh cluster overwrites slot 4. The size
      // test keeps at most one slot open this way.
      if (cl == next_index_ - 1 && clusters_.size() == next_index_) next_index_ = cl;
      cl = cu;
    }
  }
  // The key is matched exactly, alpha included, not by same_color. Its pixels still hold label 0
  // from the constructor, so join need not set it, and the neighbour scan of stage 2 skips that
  // label.
  if (!rules_.key_color.all_zero() && c == rules_.key_color) {
    if (!rules_.discard_key_pixels) join(0, i, x, y, c, false);
    return;
  }
  // Matching only the upper or only the left pixel is not enough to join. Such pixels, and those
  // of the first row and column, start clusters that a later pixel may unite.
  if (has_upleft && rules.same_color(c, up) && rules.same_color(c, upleft)) join(cu, i, x, y, c, true);
  else if (has_upleft && rules.same_color(c, left) && rules.same_color(c, upleft)) join(cl, i, x, y, c, true);
  else if (rules.diagonal_merge && has_upleft && rules.same_color(c, upleft)) join(cul, i, x, y, c, true);
  else {
    ColorCluster fresh;
    fresh.indices = {i};
    fresh.color_sum.add(c);
    fresh.area = 1;
    fresh.rect = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(x + 1),
                  static_cast<std::int32_t>(y + 1)};
    if (next_index_ < clusters_.size()) clusters_[next_index_] = std::move(fresh);
    else clusters_.push_back(std::move(fresh));
    cluster_indices_[i] = next_index_;
    ++next_index_;
  }
}

void BuilderImpl::finish_stage_1() {
  for (ColorCluster& cluster : clusters_) {
    cluster.residue_sum = cluster.color_sum;
    cluster.residue_area = cluster.area;
  }
  // Builds one entry for each distinct pixel count, ascending: counts 1, 1 and 4 give {1, 2} and
  // {4, 1}.
  std::vector<std::size_t> counts;
  for (ClusterIndex j = 0; j < clusters_.size(); ++j)
    if (const std::size_t n = clusters_[j].indices.size(); n != 0) {
      counts.push_back(n);
      by_count_[n].push_back(j);
    }
  std::sort(counts.begin(), counts.end());
  for (const std::size_t n : counts) {
    if (!areas_.empty() && areas_.back().pixel_count == n) ++areas_.back().cluster_count;
    else areas_.push_back({n, 1});
  }
  // Without a hierarchy the stage jumps to 3, where tick reports the end.
  if (rules_.hierarchy_limit == 0) {
    stage_1_output();
    stage_ += 2;
  } else {
    stage_ = 2;
    iteration_ = 0;
  }
}

void BuilderImpl::stage_1_output() {
  std::vector<std::pair<std::uint64_t, ClusterIndex>> keyed;
  for (ClusterIndex j = 0; j < clusters_.size(); ++j) {
    const std::uint64_t n = clusters_[j].indices.size();
    // The count outweighs the index while indices differ by less than 65535: cluster 7 with 3
    // pixels gets 196612 and precedes cluster 2 with 4 pixels at 262142.
    if (n >= 1) keyed.push_back({n * 65535 + j, j});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : keyed) output_.push_back(entry.second);
}

bool BuilderImpl::tick() {
  if (stage_ == 1) {
    const std::uint64_t count = width_ == 0 ? 0 : pixels_.size() / 4;
    // Added in 64 bits, since a large pixels_per_tick could wrap a 32-bit sum and end the tick
    // early.
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{iteration_} + rules_.pixels_per_tick, count);
    // The column and row walk along with the index (a zero width has no pixels to walk).
    std::uint32_t x = width_ == 0 ? 0 : iteration_ % width_, y = width_ == 0 ? 0 : iteration_ / width_;
    for (std::uint64_t i = iteration_; i < end; ++i) {
      stage_1_pixel(static_cast<std::uint32_t>(i), x, y);
      if (++x == width_) {
        x = 0;
        ++y;
      }
    }
    const std::uint64_t next = std::uint64_t{iteration_} + rules_.pixels_per_tick;
    if (next < count) {
      iteration_ = static_cast<std::uint32_t>(next);
      return false;
    }
    finish_stage_1();
    return false;
  }
  if (stage_ == 2) {
    stage_2();
    return false;
  }
  return true;
}

ClusterSet BuilderImpl::result() && {
  return {std::move(pixels_), std::move(clusters_), std::move(cluster_indices_), std::move(output_), width_, height_};
}

}  // namespace velmora::clustrum
