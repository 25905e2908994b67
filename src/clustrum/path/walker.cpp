// Walks the outline of a shape along pixel edges, yielding the corners where the direction changes.

#include <array>
#include <optional>

#include "clustrum/path/paths.h"
#include "clustrum/stop.h"

namespace velmora::clustrum {

namespace {

enum class Dir { Up, Right, Down, Left };

PointI step(Dir d) {
  switch (d) {
    case Dir::Up: return {0, -1};
    case Dir::Right: return {1, 0};
    case Dir::Down: return {0, 1};
    case Dir::Left: return {-1, 0};
  }
  return {};
}

// Limit on unit steps, compared only when the walk turns, so a long straight run may pass it
// before stop() is called.
constexpr std::uint32_t kMaxSteps = 1000001;

class PathWalker {
 public:
  PathWalker(const BinaryImage& image, PointI start, bool clockwise)
      : image_(image), start_(start), current_(start), previous_(start), before_previous_(start),
        clockwise_(clockwise) {}

  // Returns start_ first, then one corner per call. For a lone pixel at (0,0) walked clockwise
  // from its top-left corner it yields (0,0), (1,0), (1,1), (0,1) and (0,0) again, then nullopt:
  // the start closes the path. Arrival is tested only on entry, so start_ must be a corner where
  // the walk turns.
  std::optional<PointI> next() {
    if (first_) {
      first_ = false;
      return start_;
    }
    if (current_ == start_ && steps_ > 0) return std::nullopt;
    std::optional<Dir> last;
    for (;;) {
      const Dir d = choose();
      // Compared before moving, so current_ is still the corner itself; the new direction is
      // chosen afresh by the next call.
      if (last && d != *last) {
        if (steps_ >= kMaxSteps) stop("STUCK: shape should be broken down first without diagonally connected component");
        return current_;
      }
      before_previous_ = previous_;
      previous_ = current_;
      current_ = current_ + step(d);
      ++steps_;
      last = d;
    }
  }

 private:
  bool at(std::int32_t x, std::int32_t y) const { return image_.get_pixel(x, y); }

  // A point is the top-left corner of the pixel with the same coordinates. An edge is on the
  // outline when the two pixels beside it differ. On the image's left or top border this asks for
  // coordinate -1.
  bool is_boundary(Dir d) const {
    const auto [x, y] = current_;
    switch (d) {
      case Dir::Up: return at(x - 1, y - 1) != at(x, y - 1);
      case Dir::Right: return at(x, y - 1) != at(x, y);
      case Dir::Down: return at(x - 1, y) != at(x, y);
      case Dir::Left: return at(x - 1, y - 1) != at(x - 1, y);
    }
    return false;
  }

  // Where two pixels touch only diagonally, several edges qualify and the order decides. It also
  // sets the first turn: from a top-left corner, clockwise tries Right before Down.
  Dir choose() const {
    static constexpr std::array<Dir, 4> kClockwise{Dir::Up, Dir::Right, Dir::Down, Dir::Left};
    static constexpr std::array<Dir, 4> kCounter{Dir::Left, Dir::Down, Dir::Right, Dir::Up};
    const auto& order = clockwise_ ? kClockwise : kCounter;
    for (const Dir d : order) {
      const PointI target = current_ + step(d);
      if (target == previous_ || target == before_previous_) continue;
      if (is_boundary(d)) return d;
    }
    stop("no way to go?");
  }

  // Held by reference, so the image must outlive the walker.
  const BinaryImage& image_;
  PointI start_, current_, previous_, before_previous_;
  std::uint32_t steps_ = 0;
  bool clockwise_;
  bool first_ = true;
};

}  // namespace

// An image without a boundary gives an empty path. Only Polygon mode simplifies the corners,
// staircase steps first.
PathI image_to_path(const BinaryImage& image, bool clockwise, PathMode mode) {
  PathI path;
  const auto start = first_boundary_pixel(image);
  if (!start) return path;
  PathWalker walker(image, *start, clockwise);
  while (auto point = walker.next()) path.points.push_back(*point);
  if (mode == PathMode::Polygon) return reduce_by_penalty(drop_staircase(path, clockwise));
  return path;
}

}  // namespace velmora::clustrum
