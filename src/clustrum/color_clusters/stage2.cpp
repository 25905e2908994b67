// The second stage of the colour clustering: clusters visited from the smallest upwards, each
// merged into its most similar neighbour, and kept as a layer of its own when it differs enough.

#include <algorithm>
#include <cstdlib>

#include "clustrum/color_clusters/clusters.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

namespace {

// As the hierarchy limit this does two things in stage_2_cluster: no cluster is too large to
// merge, and the deepen rule is consulted at all.
constexpr std::uint32_t kUnlimited = 4294967295u;

// a % d by two multiplications instead of a division (exact for every 32-bit a and d > 0): the
// neighbour scans take the column of every pixel of every cluster merged.
struct Columns {
  // Holds 2^64 / d rounded up, so the wrapped product m * a is the fraction of a / d. For width 10
  // and pixel 37 that is about 0.7 of 2^64, and times 10 gives column 7. Width 1 wraps m to 0,
  // which gives column 0.
  std::uint64_t m;
  std::uint32_t d;
  explicit Columns(std::uint32_t width) : m(width == 0 ? 0 : UINT64_MAX / width + 1), d(width) {}
  std::uint32_t of(std::uint32_t a) const {
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(m * a) * d) >> 64);
  }
};

}  // namespace

// Collects the distinct labels beside the cluster's pixels, leaving out its own and 0. The result
// lives in found_ and is overwritten by the next call.
const std::vector<ClusterIndex>& BuilderImpl::neighbour_indices(ClusterIndex index) {
  const ColorCluster& cluster = clusters_[index];
  if (cluster.indices.empty()) stop_out_of_bounds(0, 0);
  const ClusterIndex own = cluster_indices_[cluster.indices[0]];
  if (seen_round_.size() < clusters_.size()) seen_round_.resize(clusters_.size(), 0);
  // When the round counter wraps, old stamps could equal new rounds, so they are cleared and
  // counting restarts above the cleared value.
  if (++round_ == 0) {
    std::fill(seen_round_.begin(), seen_round_.end(), 0);
    round_ = 1;
  }
  std::vector<ClusterIndex>& found = found_;
  found.clear();
  auto look = [&](std::uint32_t p) {
    const ClusterIndex k = cluster_indices_[p];
    if (k != 0 && k != own && seen_round_[k] != round_) {
      seen_round_[k] = round_;
      found.push_back(k);
    }
  };
  const Columns columns(width_);
  // p / width + 1 < height exactly when p is below the start of the last row.
  const std::uint64_t last_row = height_ == 0 ? 0 : std::uint64_t{height_ - 1} * width_;
  for (const std::uint32_t p : cluster.indices) {
    const std::uint32_t x = columns.of(p);
    if (p >= width_) look(p - width_);
    if (p < last_row) look(p + width_);
    // The column tests keep a pixel at a row's end from seeing the adjacent row's pixel as its
    // neighbour.
    if (x > 0) look(p - 1);
    if (x + 1 < width_) look(p + 1);
  }
  std::sort(found.begin(), found.end());
  return found;
}

const std::vector<NeighbourInfo>& BuilderImpl::neighbour_infos(ClusterIndex index, Color mean) {
  infos_.clear();
  for (const ClusterIndex k : neighbour_indices(index)) {
    const ColorCluster& other = clusters_[k];
    const Color o = other.color_sum.mean(other.area);
    // Sums the red, green and blue distances, 0 to 765, between means over all pixels; alpha does
    // not count.
    infos_.push_back({k, std::abs(mean.r - o.r) + std::abs(mean.g - o.g) + std::abs(mean.b - o.b)});
  }
  return infos_;
}

std::size_t BuilderImpl::boundary_pixel_count(const ColorCluster& cluster) const {
  if (cluster.indices.empty()) return 0;
  const ClusterIndex own = cluster_indices_[cluster.indices[0]];
  const bool holed = !cluster.holes.empty();
  if (holed) {
    if (hole_round_.empty()) hole_round_.assign(cluster_indices_.size(), 0);
    if (++hole_mark_ == 0) {
      std::fill(hole_round_.begin(), hole_round_.end(), 0);
      hole_mark_ = 1;
    }
    for (const std::uint32_t p : cluster.holes) hole_round_[p] = hole_mark_;
  }
  auto member = [&](std::uint32_t p) { return cluster_indices_[p] == own && !(holed && hole_round_[p] == hole_mark_); };
  const PixelRect& r = cluster.rect;
  std::size_t count = 0;
  for (const std::uint32_t p : cluster.indices) {
    if (holed && hole_round_[p] == hole_mark_) continue;
    const auto x = static_cast<std::int32_t>(p % width_), y = static_cast<std::int32_t>(p / width_);
    const bool edge = x == r.left || y == r.top || x + 1 >= r.right || y + 1 >= r.bottom;
    // The edge test must come first: a pixel strictly inside the rectangle has all four neighbours
    // inside the image, so the lookups after it stay in range.
    if (edge || !member(p - 1) || !member(p + 1) || !member(p - width_) || !member(p + width_)) ++count;
  }
  return count;
}

// Gives the first entry not below the count, so callers must compare it. With entries 1, 3 and 7,
// asking for 4 yields 7, which is also where a new entry 4 belongs.
std::vector<BuilderImpl::Area>::iterator BuilderImpl::find_area(std::size_t pixel_count) {
  return std::lower_bound(areas_.begin(), areas_.end(), pixel_count,
                          [](const Area& a, std::size_t n) { return a.pixel_count < n; });
}

// A plain merge also passes on the residue, so the target's painted colour shifts. A deepened one
// holds the residue back and restores the source's pixels, sums and rectangle after
// combine_clusters has emptied it: the source lives on as a layer while its pixels are labelled as
// the target's. The hollow flag matters only in that case.
void BuilderImpl::merge_cluster_into(ClusterIndex from, ClusterIndex to, bool deepen, bool hollow) {
  if (!deepen) {
    clusters_[to].residue_sum.add(clusters_[from].residue_sum);
    clusters_[to].residue_area += clusters_[from].residue_area;
    combine_clusters(from, to);
    return;
  }
  const ColorSum sum = clusters_[from].color_sum;
  const std::uint32_t area = clusters_[from].area;
  const PixelRect rect = clusters_[from].rect;
  std::vector<std::uint32_t> indices = clusters_[from].indices;
  combine_clusters(from, to);
  ColorCluster& source = clusters_[from];
  ColorCluster& target = clusters_[to];
  source.color_sum = sum;
  source.area = area;
  source.rect = rect;
  if (hollow) {
    target.holes.insert(target.holes.end(), indices.begin(), indices.end());
    target.hollow_children += 1;
  }
  source.indices = std::move(indices);
  source.parent = to;
  target.deepened_children += 1;
}

void BuilderImpl::stage_2_cluster(ClusterIndex j, std::size_t area) {
  if (area > rules_.hierarchy_limit) {
    output_.push_back(j);
    return;
  }
  const Color mean = clusters_[j].color_sum.mean(clusters_[j].area);
  std::vector<NeighbourInfo>& infos = infos_;
  neighbour_infos(j, mean);
  // Nearest colour first, the lower index winning ties: difference 3 with index 9 gives 196614,
  // before difference 4 with index 1 at 262141.
  std::stable_sort(infos.begin(), infos.end(), [](const NeighbourInfo& a, const NeighbourInfo& b) {
    return std::int64_t{a.difference} * 65535 + a.index < std::int64_t{b.difference} * 65535 + b.index;
  });
  // Nothing to merge into. Discarded key pixels carry label 0, which the scan skips, so they can
  // isolate a cluster of any size, and it is then output at once.
  if (infos.empty()) {
    if (iteration_ + 1 == areas_.size() || (rules_.discard_key_pixels && !rules_.key_color.all_zero()))
      output_.push_back(j);
    return;
  }
  const ClusterIndex target = infos[0].index;
  const bool deepen = rules_.hierarchy_limit == kUnlimited && rules_.deepen(*this, clusters_[j], infos);
  const bool hollow = rules_.hollow(*this, clusters_[j], infos);
  // Output before its target, so the layer is painted on top of it.
  if (deepen) output_.push_back(j);
  // Moves the target between entries: one of 40 pixels taking in 5 leaves entry 40 and enters 45.
  // An entry that drops to zero stays, since erasing it would shift the positions iteration_
  // counts. Its old place in by_count_ goes stale.
  const auto before = find_area(clusters_[target].indices.size());
  if (before == areas_.end() || before->pixel_count != clusters_[target].indices.size())
    stop("assertion failed: area entry of the merge target");
  before->cluster_count -= 1;
  merge_cluster_into(j, target, deepen, hollow);
  const std::size_t grown = clusters_[target].indices.size();
  by_count_[grown].push_back(target);
  const auto after = find_area(grown);
  if (after != areas_.end() && after->pixel_count == grown) after->cluster_count += 1;
  else areas_.insert(after, Area{grown, 1});
}

void BuilderImpl::stage_2() {
  // Ticks take more entries as the work proceeds: 1 up to entry 31, 2 at 32, 10 at 160.
  const std::uint32_t batch = iteration_ >= 32 ? iteration_ / 16 : 1;
  for (std::uint32_t done = 0; done < batch; ++done) {
    if (iteration_ >= areas_.size()) {
      stage_ += 1;
      iteration_ = 0;
      return;
    }
    // Copied, because a merge may insert into areas_ and invalidate a reference.
    const Area entry = areas_[iteration_];
    // The clusters of this count in index order; none reaches this count while it is handled
    // (a merge target grows by at least one pixel past it).
    if (auto bucket = by_count_.extract(entry.pixel_count); !bucket.empty()) {
      // The sizes are checked again while looping: if clusters 4 and 5 have one pixel each and 4
      // merges into 5, then 5 has two and is left for the later entry.
      std::vector<ClusterIndex>& candidates = bucket.mapped();
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      if (entry.cluster_count != 0)
        for (const ClusterIndex j : candidates)
          if (clusters_[j].indices.size() == entry.pixel_count) stage_2_cluster(j, entry.pixel_count);
    }
    iteration_ += 1;
    if (iteration_ == areas_.size()) {
      stage_ += 1;
      iteration_ = 0;
      return;
    }
  }
}

}  // namespace velmora::clustrum
