/*
 * Builds argument pieces for gifsicle as plain values, without starting it. Selected frames are
 * grouped into runs, and the runs become delay and range arguments; a selection that is too long
 * is evened out and grouped again. File names and quality values are translated separately, and
 * the one shared state is the atomic counter behind the temporary names.
 */
#include "gif/pass_args.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include <fmt/format.h>

#include "core/text.h"

namespace velmora::gif {

namespace {

// Longest frame selection (bytes of the arguments, one separator each) passed as it is.
constexpr std::size_t kMaxSelectionChars = 24'000;

std::uint16_t rounded(double v) { return static_cast<std::uint16_t>(std::round(v)); }

std::uint16_t palette(double v) { return std::clamp<std::uint16_t>(rounded(v), 16, 256); }

}  // namespace

// Piecewise linear: lossy falls as quality rises, and its pieces meet at 45, 65, 80 and 90 with
// 150, 100, 60 and 25. Quality 100 gives 0, while 10 or less gives 180 with 32 colours. From 86 up
// no colour limit is set. For 85 the result is 245 colours, for 65 it is 128.
GifsicleQuality quality_to_gifsicle_params(std::uint8_t quality) {
  const double c = std::clamp<int>(quality, 10, 100);
  if (quality >= 90) return {rounded((c - 90) / -10 * 25 + 25), std::nullopt};
  if (quality >= 86) return {rounded((c - 80) / -10 * 35 + 60), std::nullopt};
  if (quality >= 80) return {rounded((c - 80) / -10 * 35 + 60), palette((c - 80) / 6 * 64 + 192)};
  if (quality >= 65) {
    const double u = (c - 65) / 15;
    return {rounded(u * -40 + 100), palette(u * 64 + 128)};
  }
  if (quality >= 45) {
    const double u = (c - 45) / 20;
    return {rounded(u * -50 + 150), palette(u * 64 + 64)};
  }
  const double u = (c - 10) / 35;
  return {rounded(u * -30 + 180), palette(u * 32 + 32)};
}

// Relaxed order is enough, as the number only has to be unique and guards no other data.
std::uint64_t next_temp_number() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The pid keeps processes that share a folder apart. is_tool_file_name must go on matching this
// form, or cleanup would miss the files.
std::filesystem::path temp_gif_path(const std::filesystem::path& dir, const std::string& prefix) {
  return dir / fmt::format("{}-{}-{}.gif", prefix, ::getpid(), next_temp_number());
}

std::string gifsicle_path_arg(const std::filesystem::path& path) {
  std::string text = text::to_valid_utf8(path.native());
  if (!text.empty() && (text[0] == '#' || text[0] == '-')) return "./" + text;
  return text;
}

// Keeps the given order, so reversed and repeated frames work. Indices 3, 4, 5, 4 with one delay
// become 3-5 and 4: turning back inside a run would lose frames, so a change of direction starts a
// new one, as does a repeated index.
std::vector<FrameRun> frame_runs(const std::vector<SelectedFrame>& frames) {
  std::vector<FrameRun> runs;
  int direction = 0;  // fixed by the first frame that joins a run
  for (const auto& frame : frames) {
    if (!runs.empty()) {
      FrameRun& run = runs.back();
      // The test for last > 0 keeps the unsigned subtraction from wrapping at frame 0.
      const int step = frame.index == run.last + 1 ? 1 : (run.last > 0 && frame.index == run.last - 1 ? -1 : 0);
      if (frame.delay == run.delay && step != 0 && (direction == 0 || direction == step)) {
        run.last = frame.index;
        direction = step;
        continue;
      }
    }
    runs.push_back({frame.index, frame.index, frame.delay});
    direction = 0;
  }
  return runs;
}

std::vector<std::string> frame_selection_args(const std::vector<FrameRun>& runs) {
  std::vector<std::string> args;
  // The delay goes before the range it applies to: frames 2 to 5 at 10 give "-d", "10", "#2-5".
  for (const auto& run : runs) {
    args.push_back("-d");
    args.push_back(std::to_string(run.delay));
    args.push_back(run.first == run.last ? fmt::format("#{}", run.first) : fmt::format("#{}-{}", run.first, run.last));
  }
  return args;
}

std::vector<std::string> bounded_frame_selection_args(const std::vector<SelectedFrame>& frames) {
  auto args = frame_selection_args(frame_runs(frames));
  std::size_t total = 0;
  for (const auto& a : args) total += a.size() + 1;
  if (total <= kMaxSelectionChars) return args;
  auto evened = frames;
  // Neighbours that differ by one often become equal and join: 3, 4, 3, 4 turns into one run of 4.
  // The highest value goes down instead, because adding 1 would wrap it to 0.
  for (auto& frame : evened) {
    if (frame.delay == 0) frame.delay = 2;
    else if (frame.delay == 65535) frame.delay = 65534;
    else if (frame.delay % 2 == 1) frame.delay += 1;
  }
  return frame_selection_args(frame_runs(evened));
}

}  // namespace velmora::gif
