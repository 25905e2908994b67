// Labelling of a one-bit image into its connected shapes.

#include <algorithm>
#include <cstring>

#include "clustrum/binary_image.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A row's stretch of set pixels [x0, x1), all of one shape: `node` is any node of it.
struct Run {
  std::int32_t y, x0, x1;
  std::uint32_t node;
};

// Labels pixels in one raster pass. Shapes live in numbered slots: a new shape takes the next
// slot, two shapes that meet are joined into the larger one's slot (the upper one's on a tie),
// and the last slot is taken again when the shape in it was the one joined away. Joins are
// recorded in a union-find forest rather than by relabelling pixels, and the pixels are handed
// to their shapes in a second pass, in raster order. Only two rows of pixel labels are kept,
// and the runs of set pixels with a node each for the second pass: a run is one shape, since
// its pixels are joined to their left neighbours.
struct Labeller {
  const std::uint8_t* bits;
  std::size_t width;
  std::vector<std::uint32_t> above, row;  // the nodes of rows y − 1 and y, for set pixels
  std::vector<Run> runs;                  // in raster order
  std::size_t row_begin = 0;              // the first run of the row above the one labelled
  bool want = true;                       // the value of the pixels labelled (4-connected)
  std::vector<std::uint32_t> parent;      // per node
  std::vector<std::uint32_t> slot_of;     // per root node
  std::vector<std::uint32_t> count;       // pixels, per root node
  std::vector<std::uint32_t> slot_root;   // the root in each slot, kNone while a slot is empty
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

  // The shapes of a pixel's left (root `rl`) and upper (root `ru`) neighbours meet: the root of both after.
  std::uint32_t join(std::uint32_t rl, std::uint32_t ru) {
    if (count[rl] > count[ru]) {
      merge(ru, rl);
      return rl;
    }
    const std::uint32_t ll = slot_of[rl];
    merge(rl, ru);
    if (ll == next - 1 && slot_root.size() == next) next = ll;
    return ru;
  }

  std::uint32_t create() {
    const auto node = static_cast<std::uint32_t>(parent.size());
    parent.push_back(node);
    slot_of.push_back(next);
    count.push_back(1);
    if (next < slot_root.size()) slot_root[next] = node;
    else slot_root.push_back(node);
    ++next;
    if (next == kLabelLimit) stop("overflow");
    return node;
  }

  // The first wanted pixel of the row at or after x, or width: eight bytes at a time over long
  // stretches of the other value (bytes are 0 or 1).
  std::size_t next_set(const std::uint8_t* cur, std::size_t x) const {
    const std::uint64_t other = want ? 0 : 0x0101010101010101u;
    for (std::uint64_t word; x + 8 <= width; x += 8) {
      std::memcpy(&word, cur + x, 8);
      if (word != other) break;
    }
    while (x < width && (cur[x] != 0) != want) ++x;
    return x;
  }

  // The end of the run of wanted pixels that starts at x, eight bytes at a time likewise.
  std::size_t run_end(const std::uint8_t* cur, std::size_t x) const {
    const std::uint64_t same = want ? 0x0101010101010101u : 0;
    for (std::uint64_t word; x + 8 <= width; x += 8) {
      std::memcpy(&word, cur + x, 8);
      if (word != same) break;
    }
    while (x < width && (cur[x] != 0) == want) ++x;
    return x;
  }

  // 4-connected: a run at a time, against the runs of the row above. Pixel by pixel, a run meets
  // a new shape only at the first pixel it shares with each run above; those are where the joins
  // happen, with the run's pixels before them counted, exactly as a pass over every pixel would.
  void label_row(std::size_t y) {
    const std::uint8_t* cur = bits + y * width;
    const std::size_t above_end = runs.size();
    std::size_t k = row_begin;  // the first run above that may meet the next run here
    row_begin = above_end;
    std::size_t x = 0;
    while (true) {
      x = next_set(cur, x);
      if (x == width) return;
      const std::size_t x0 = x;
      x = run_end(cur, x);
      while (k < above_end && static_cast<std::size_t>(runs[k].x1) <= x0) ++k;
      std::uint32_t root = kNone;
      std::size_t counted = x0;  // the run's pixels before this one are in count[root]
      if (k == above_end || static_cast<std::size_t>(runs[k].x0) > x0) {
        root = create();  // its first pixel, counted there
        counted = x0 + 1;
      }
      for (std::size_t j = k; j < above_end && static_cast<std::size_t>(runs[j].x0) < x; ++j) {
        const std::size_t meet = std::max(static_cast<std::size_t>(runs[j].x0), x0);
        const std::uint32_t up = find(runs[j].node);
        if (root == kNone) {
          root = up;
        } else if (up != root) {
          count[root] += static_cast<std::uint32_t>(meet - counted);
          counted = meet;
          root = join(root, up);
        }
      }
      count[root] += static_cast<std::uint32_t>(x - counted);
      runs.push_back({static_cast<std::int32_t>(y), static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x), root});
    }
  }

  // 8-connected: a pixel at a time, unset pixels too, where a diagonal joins the shapes beside them.
  void visit_diagonal(std::size_t x, std::size_t y) {
    const std::size_t i = y * width + x;
    const bool cur = bits[i] != 0;
    const bool up = y >= 1 && bits[i - width] != 0;
    const bool left = x >= 1 && bits[i - 1] != 0;
    const bool upleft = y >= 1 && x >= 1 && bits[i - width - 1] != 0;
    std::uint32_t ru = up ? find(above[x]) : kNone;
    std::uint32_t rl = left ? find(row[x - 1]) : kNone;
    if (up && left && rl != ru) ru = rl = join(rl, ru);
    if (!cur) return;
    std::uint32_t node;
    if (up) node = ru;
    else if (left) node = rl;
    else if (upleft) node = find(above[x - 1]);
    else node = create();
    if (up || left || upleft) count[node] += 1;
    row[x] = node;
  }

  void record_runs(std::size_t y) {
    const std::uint8_t* cur = bits + y * width;
    for (std::size_t x = 0; x < width;) {
      if (!cur[x]) {
        ++x;
        continue;
      }
      const std::size_t x0 = x;
      while (x < width && cur[x]) ++x;
      runs.push_back(
          {static_cast<std::int32_t>(y), static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x), row[x0]});
    }
  }

  std::uint32_t size_in(std::uint32_t slot) const { return slot_root[slot] == kNone ? 0 : count[slot_root[slot]]; }
};

}  // namespace

std::vector<BinaryRunCluster> BinaryImage::to_run_clusters(bool diagonal, bool value) const {
  if (diagonal && !value) stop("assertion failed: diagonal labelling is of set pixels");
  Labeller labeller{bits_.data(), width, std::vector<std::uint32_t>(width, kNone),
                    std::vector<std::uint32_t>(width, kNone)};
  labeller.want = value;
  for (std::size_t y = 0; y < height; ++y) {
    if (diagonal) {
      for (std::size_t x = 0; x < width; ++x) labeller.visit_diagonal(x, y);
      labeller.record_runs(y);
    } else {
      labeller.label_row(y);
    }
    std::swap(labeller.above, labeller.row);
  }
  // The shapes in slot order, then each run to its shape.
  std::vector<std::uint32_t> out_of_slot(labeller.slot_root.size(), kNone);
  std::vector<BinaryRunCluster> out;
  for (std::uint32_t slot = 0; slot < labeller.slot_root.size(); ++slot) {
    const std::uint32_t n = labeller.size_in(slot);
    if (n == 0) continue;
    out_of_slot[slot] = static_cast<std::uint32_t>(out.size());
    out.emplace_back().size = n;
  }
  std::vector<std::uint32_t> out_of_node(labeller.parent.size());
  for (std::uint32_t node = 0; node < out_of_node.size(); ++node)
    out_of_node[node] = out_of_slot[labeller.slot_of[labeller.find(node)]];
  std::vector<std::uint32_t> runs_of(out.size(), 0);
  for (const Run& run : labeller.runs) ++runs_of[out_of_node[run.node]];
  for (std::size_t i = 0; i < out.size(); ++i) out[i].runs.reserve(runs_of[i]);
  for (const Run& run : labeller.runs) {
    BinaryRunCluster& cluster = out[out_of_node[run.node]];
    cluster.runs.push_back({run.y, run.x0, run.x1});
    // The ends of a run widen a box as all its pixels would.
    cluster.rect.add_pixel(run.x0, run.y);
    cluster.rect.add_pixel(run.x1 - 1, run.y);
  }
  return out;
}

BinaryClusterSet BinaryImage::to_clusters(bool diagonal) const {
  BinaryClusterSet out;
  for (const BinaryRunCluster& shape : to_run_clusters(diagonal)) {
    BinaryCluster& cluster = out.clusters.emplace_back();
    cluster.rect = shape.rect;
    cluster.points.reserve(shape.size);
    for (const PixelRun& run : shape.runs)
      for (std::int32_t x = run.x0; x < run.x1; ++x) cluster.points.push_back({x, run.y});
    out.rect.merge(shape.rect);
  }
  return out;
}

}  // namespace velmora::clustrum
