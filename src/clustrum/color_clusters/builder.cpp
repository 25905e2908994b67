// The two stages of the colour clustering, one bounded tick at a time.

#include <algorithm>

#include "clustrum/color_clusters/clusters.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

BuilderImpl::BuilderImpl(Builder builder)
    : pixels_(std::move(builder.pixels)), width_(builder.width), height_(builder.height) {
  rules_ = std::move(builder);
  clusters_.emplace_back();
  cluster_indices_.assign(pixels_.size() / 4, 0);
}

std::optional<Color> BuilderImpl::pixel_at(std::int64_t x, std::int64_t y) const {
  if (x < 0 || y < 0) return std::nullopt;
  const std::uint64_t i = 4 * (static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y) * width_);
  if (i + 3 >= pixels_.size()) return std::nullopt;
  return Color{pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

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

void BuilderImpl::join(ClusterIndex c, std::uint32_t i, Color cur, bool set_index) {
  if (set_index) cluster_indices_[i] = c;
  ColorCluster& cluster = clusters_[c];
  cluster.indices.push_back(i);
  cluster.color_sum.add(cur);
  cluster.area += 1;
  cluster.rect.add_pixel(static_cast<std::int32_t>(i % width_), static_cast<std::int32_t>(i / width_));
}

void BuilderImpl::stage_1_pixel(std::uint32_t i) {
  const std::int64_t x = i % width_, y = i / width_;
  const auto cur = pixel_at(x, y), up = pixel_at(x, y - 1), left = pixel_at(x - 1, y), upleft = pixel_at(x - 1, y - 1);
  ClusterIndex cu = y >= 1 ? cluster_indices_[i - width_] : 0;
  ClusterIndex cl = x >= 1 ? cluster_indices_[i - 1] : 0;
  const ClusterIndex cul = x >= 1 && y >= 1 ? cluster_indices_[i - width_ - 1] : 0;
  const auto& same = rules_.same_color;
  if (cu != cl && up && left && same(*left, *up) &&
      (rules_.diagonal_merge || (cur && same(*cur, *left) && same(*cur, *up)))) {
    if (clusters_[cl].indices.size() > clusters_[cu].indices.size()) {
      combine_clusters(cu, cl);
      cu = cl;
    } else {
      combine_clusters(cl, cu);
      if (cl == next_index_ - 1 && clusters_.size() == next_index_) next_index_ = cl;
      cl = cu;
    }
  }
  if (!cur) stop_out_of_bounds(4 * static_cast<std::size_t>(i) + 3, pixels_.size());
  const Color c = *cur;
  if (!rules_.key_color.all_zero() && c == rules_.key_color) {
    if (!rules_.discard_key_pixels) join(0, i, c, false);
    return;
  }
  if (up && same(c, *up) && upleft && same(c, *upleft)) join(cu, i, c, true);
  else if (left && same(c, *left) && upleft && same(c, *upleft)) join(cl, i, c, true);
  else if (rules_.diagonal_merge && upleft && same(c, *upleft)) join(cul, i, c, true);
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
    if (n >= 1) keyed.push_back({n * 65535 + j, j});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : keyed) output_.push_back(entry.second);
}

bool BuilderImpl::tick() {
  if (stage_ == 1) {
    const std::uint64_t count = width_ == 0 ? 0 : pixels_.size() / 4;
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{iteration_} + rules_.pixels_per_tick, count);
    for (std::uint64_t i = iteration_; i < end; ++i) stage_1_pixel(static_cast<std::uint32_t>(i));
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
