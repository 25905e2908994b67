/*
 * Finds the boxes a crop can snap to in a picture with transparent pixels. Each row is cut into
 * runs of pixels with non-zero alpha, every run starts as its own label, and labels of touching
 * runs in neighbouring rows are joined by union-find. The labels still their own parent at the end
 * stand for separate areas, which are sorted by size, freed of repeated boxes and capped. The path
 * entry decodes the file, then fills in the size that the raster entry leaves at 0.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <tuple>

#include "core/source_file.h"
#include "imaging/decode.h"
#include "resize/resize.h"

namespace velmora::resize {
namespace {

// The ends are exclusive. Box and count cover the whole area only on a root, as join updates no
// other label.
struct Label {
  std::uint32_t parent, min_x, min_y, end_x, end_y;
  std::uint64_t count;
};
struct Run {
  std::uint32_t start, end, label;
};

// Union-find over run labels: path halving on the way up, the smaller area under the larger.
struct Labels {
  std::vector<Label> v;

  std::uint32_t root(std::uint32_t i) {
    while (v[i].parent != i) {
      v[i].parent = v[v[i].parent].parent;
      i = v[i].parent;
    }
    return i;
  }
  void join(std::uint32_t previous, std::uint32_t current) {
    std::uint32_t a = root(previous), b = root(current);
    if (a == b) return;
    if (v[a].count < v[b].count) std::swap(a, b);  // equal counts: the current row's goes under
    Label& keep = v[a];
    const Label& gone = v[b];
    v[b].parent = a;
    keep.min_x = std::min(keep.min_x, gone.min_x), keep.min_y = std::min(keep.min_y, gone.min_y);
    keep.end_x = std::max(keep.end_x, gone.end_x), keep.end_y = std::max(keep.end_y, gone.end_y);
    keep.count += gone.count;
  }
};


}  // namespace

CropSnapTargets analyze_alpha_snap_targets_rgba(const imaging::RgbaImage& image) {
  const std::uint32_t W = image.width, H = image.height;
  Labels labels;
  std::vector<Run> previous, current;
  std::uint32_t min_x = UINT32_MAX, min_y = UINT32_MAX, end_x = 0, end_y = 0;
  std::uint64_t content = 0;
  for (std::uint32_t y = 0; y < H; ++y) {
    const std::uint8_t* row = image.pixels.data() + std::size_t(y) * image.stride();
    current.clear();
    for (std::uint32_t x = 0; x < W;) {
      if (row[x * 4 + 3] == 0) {
        ++x;
        continue;
      }
      const std::uint32_t start = x;
      while (x < W && row[x * 4 + 3] != 0) ++x;
      const auto id = static_cast<std::uint32_t>(labels.v.size());
      labels.v.push_back({id, start, y, x, y + 1, x - start});
      current.push_back({start, x, id});
      min_x = std::min(min_x, start), end_x = std::max(end_x, x);
      min_y = std::min(min_y, y), end_y = y + 1;
      content += x - start;
    }
    // Overlapping or diagonally touching runs of the two rows: ps ≤ ce and pe ≥ cs.
    std::size_t p = 0;
    // Both rows run left to right, so p never moves back, while q starts again at p because one
    // wide run above may touch several below. Ends being exclusive, a run above covering pixels 2
    // to 4 has end 5 and still joins one starting at 5, a diagonal touch, but not one starting at
    // 6.
    for (const Run& c : current) {
      while (p < previous.size() && previous[p].end < c.start) ++p;
      for (std::size_t q = p; q < previous.size() && previous[q].start <= c.end; ++q) labels.join(previous[q].label, c.label);
    }
    std::swap(previous, current);
  }
  CropSnapTargets t;
  // Without content the minimums are still UINT32_MAX, and the subtractions below would wrap.
  if (content == 0) return t;
  if (content == std::uint64_t(W) * H) {
    t.content_bounds = AlphaRect{0, 0, W, H};
    return t;
  }
  t.has_transparency = true;
  t.content_bounds = AlphaRect{min_x, min_y, end_x - min_x, end_y - min_y};
  struct Entry {
    std::uint64_t count;
    AlphaRect box;
  };
  std::vector<Entry> roots;
  for (std::uint32_t i = 0; i < labels.v.size(); ++i) {
    const Label& l = labels.v[i];
    if (l.parent == i) roots.push_back({l.count, {l.min_x, l.min_y, l.end_x - l.min_x, l.end_y - l.min_y}});
  }
  // Larger areas come first, so the cap drops the smallest; ties go by top, then left.
  std::stable_sort(roots.begin(), roots.end(), [](const Entry& a, const Entry& b) {
    return std::tuple(b.count, a.box.y, a.box.x, a.box.width, a.box.height) <
           std::tuple(a.count, b.box.y, b.box.x, b.box.width, b.box.height);
  });
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> seen;
  auto key = [](const AlphaRect& r) { return std::tuple(r.x, r.y, r.width, r.height); };
  // Seeded so that a lone area, whose box equals the content bounds, is not listed again.
  seen.insert(key(*t.content_bounds));
  for (const auto& e : roots) {
    if (t.regions.size() >= kMaxSnapRegions) break;
    if (seen.insert(key(e.box)).second) t.regions.push_back(e.box);
  }
  return t;
}

Result<CropSnapTargets> analyze_crop_alpha_snap_targets(const std::string& path) {
  const auto bytes = TRY(read_source(name_path(path)));
  const auto decoded = TRY(imaging::decode_image_bytes(bytes, /*keep_wide_gamut=*/false));
  const auto& rgba = decoded.rgba;
  CropSnapTargets t;
  if (decoded.props.format == imaging::SourceFormat::Png && rgba.width != 0 && rgba.height != 0)
    t = analyze_alpha_snap_targets_rgba(rgba);
  // Set last, as the analysis replaces all of t.
  t.width = rgba.width, t.height = rgba.height;
  return t;
}

OJson to_json(const CropSnapTargets& t) { return json::write(t); }

}  // namespace velmora::resize
