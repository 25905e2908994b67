/*
 * Turns one or more input GIFs and a set of edit parameters into one finished GIF in memory. The
 * pipeline parses a lone input or merges several, has the frames and their delays planned, then
 * renders once or lets the size search render repeatedly. The plan is made once and shared by
 * every pass, so a size search varies only the lossy level and the colour count. Delays are whole
 * hundredths of a second throughout, and frame indexes count from 0 in the source as the plan sees
 * it.
 */
#include "gif/pipeline.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "gif/merge.h"

namespace velmora::gif {

namespace {

// A GIF stores a delay in 16 bits, so summed or stretched delays stop here instead of wrapping to
// a short one.
constexpr std::uint16_t kMaxDelay = 65535;

// Bounds the top only; the caller must pass a value that is not negative.
std::uint16_t capped_delay(double v) { return static_cast<std::uint16_t>(std::min<double>(v, kMaxDelay)); }

// The selected range, reordered, grouped by the skip and mirrored for ping-pong.
std::vector<SelectedFrame> arrange(const GifInfo& source, std::uint64_t lo, std::uint64_t hi, GifPlaybackOrder order,
                                   unsigned skip) {
  std::vector<SelectedFrame> list;
  // Needs lo <= hi and hi inside the delay list, which plan_frames arranges. A delay of 0 counts
  // as 1, so the frame still has time to pass on when it is grouped or left out.
  for (std::uint64_t i = lo; i <= hi; ++i)
    list.push_back({i, std::max<std::uint16_t>(source.frameDelaysCs[i], 1)});
  // Reversing before grouping decides which frames survive: frames 0 to 3 with a skip of 2 give 3
  // and 1 in reverse, but 0 and 2 forward.
  if (order == GifPlaybackOrder::Reverse) std::reverse(list.begin(), list.end());
  if (skip > 1 && list.size() >= 2) {
    std::vector<SelectedFrame> grouped;
    // A group shows its first frame for the time of the whole group: delays 5, 5, 5 with a skip of
    // 2 become 10 and 5.
    for (std::size_t i = 0; i < list.size(); i += skip) {
      std::uint64_t sum = 0;
      for (std::size_t j = i; j < std::min(list.size(), i + skip); ++j) sum += list[j].delay;
      grouped.push_back({list[i].index, static_cast<std::uint16_t>(std::min<std::uint64_t>(sum, kMaxDelay))});
    }
    list = std::move(grouped);
  }
  // Neither end is repeated, so a loop does not pause there: 0 1 2 3 becomes 0 1 2 3 2 1. Two
  // frames already alternate and stay as they are.
  if (order == GifPlaybackOrder::PingPong && list.size() > 2)
    for (std::size_t i = list.size() - 1; i-- > 1;) list.push_back(list[i]);
  return list;
}

// Frames re-timed by the speed and kept at least `min_delay` apart; the time of a frame left
// out goes to the next one shown.
FramePlan retime(const std::vector<SelectedFrame>& list, double speed, unsigned min_delay) {
  FramePlan plan;
  plan.retimed = true;
  const double m = min_delay;
  // Time not yet given to an output frame. Rounding up leaves it negative, which shortens what
  // follows: two delays of 5 at speed 2 are 2.5 each and come out as 3 and 2, still 5 in all.
  double acc = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const double v = list[i].delay / speed;
    acc += v;
    const bool last = i + 1 == list.size();
    // The small tolerance lets a sum that floating-point division left just under the minimum
    // still count as reaching it.
    if (acc >= m - 0.000001) {
      // What exceeds the cap stays in `acc` for the next frame: 20000 at speed 0.25 is 80000,
      // shown as 65535 with 14465 carried on.
      const double e = std::clamp<double>(std::round(acc), m, kMaxDelay);
      plan.frames.push_back({list[i].index, static_cast<std::uint16_t>(e)});
      acc -= e;
    } else if (last && !plan.frames.empty()) {
      // No later frame can take the leftover time, so the last one shown gets it; a negative
      // remainder adds nothing.
      auto& shown = plan.frames.back();
      shown.delay = capped_delay(shown.delay + std::round(std::max(acc, 0.0)));
      // Counts a left-out frame only if its own time is under 2. One of 5 left out by a frame rate
      // cap is not counted.
      if (v < 2) ++plan.dropped_for_min_delay;
    } else if (last) {
      // Nothing has been shown yet, so the last frame is kept at the minimum delay and the plan is
      // not empty.
      plan.frames.push_back({list[i].index, static_cast<std::uint16_t>(min_delay)});
    } else if (v < 2) {
      ++plan.dropped_for_min_delay;
    }
  }
  return plan;
}

}  // namespace

std::vector<std::string> input_paths(const std::string& input, const std::vector<PathString>& inputs) {
  if (inputs.empty()) return {input};
  return {inputs.begin(), inputs.end()};
}

FramePlan plan_frames(const GifInfo& source, const GifEditParams& params) {
  const auto& delays = source.frameDelaysCs;
  if (delays.empty()) return {};
  const std::uint64_t last = delays.size() - 1;
  // Ends past the clip fall back to its last frame, and a range given backwards is swapped.
  std::uint64_t lo = std::min(params.trim_start, last);
  std::uint64_t hi = std::min(params.trim_end, last);
  if (lo > hi) std::swap(lo, hi);
  // std::clamp would let a NaN through, so a speed that is not finite plays as 1.
  const double speed = std::isfinite(params.speed) ? std::clamp(params.speed, 0.25, 4.0) : 1.0;
  const bool unit_speed = std::abs(speed - 1) <= 0.0001;
  const unsigned skip = std::clamp<unsigned>(params.frame_skip, 1, 4);
  const bool capped = params.max_fps && *params.max_fps != 0;
  GifPlaybackOrder order = params.playback_order;
  if (order == GifPlaybackOrder::Forward && params.reverse) order = GifPlaybackOrder::Reverse;

  // Nothing is changed in time, so `retimed` stays false and a single source is rendered without a
  // frame selection. The delays raised to 2 here take effect for a merged source, which is
  // rendered from a selection in any case.
  if (lo == 0 && hi == last && order == GifPlaybackOrder::Forward && skip == 1 && !capped && unit_speed) {
    FramePlan plan;
    for (std::uint64_t i = 0; i <= last; ++i) plan.frames.push_back({i, std::max<std::uint16_t>(delays[i], 2)});
    return plan;
  }
  const auto list = arrange(source, lo, hi, order, skip);
  // Rounds up so that the cap is not exceeded: 30 fps gives 129 / 30 = 4, which is 25 fps. Caps of
  // 50 and above end at the floor of 2.
  const unsigned min_delay = capped ? std::max(2u, (100u + *params.max_fps - 1) / *params.max_fps) : 2u;
  if (!capped && unit_speed && std::all_of(list.begin(), list.end(), [](const auto& f) { return f.delay >= 2; }))
    return {list, 0, true};
  return retime(list, speed, min_delay);
}

Cancellable<SearchedPass> search_target_size(const GifPassContext& ctx, std::uint64_t target) {
  int lo = 10, hi = 100;
  // The smallest output only matters while nothing fits, so at most one of the two is held.
  std::optional<SearchedPass> best, smallest;
  int best_quality = -1;
  // Starts at 80, then halves what is left of 10 to 100: a fit at 80 leads to 90, a miss to 44.
  // The loop also ends early once the range is used up.
  for (int probe = 0; probe < 5; ++probe) {
    const int q = probe == 0 ? 80 : (lo + hi) / 2;
    const auto quality = quality_to_gifsicle_params(static_cast<std::uint8_t>(q));
    SearchedPass pass{TRY_STEP(render_gif_pass(ctx, quality.lossy, quality.colors)), quality.lossy, quality.colors, {}};
    const std::size_t size = pass.output.bytes.size();
    if (size <= target) {
      if (q > best_quality) {
        best = std::move(pass);
        best_quality = q;
        smallest.reset();
      }
      if (q >= hi) break;
      lo = q + 1;
    } else {
      if (!best && (!smallest || size < smallest->output.bytes.size())) smallest = std::move(pass);
      if (q <= lo) break;
      hi = q - 1;
    }
  }
  if (best) return std::move(*best);
  if (smallest) {
    smallest->warnings.emplace_back(kTargetMissedWarning);
    return std::move(*smallest);
  }
  return fail("target size search produced no output");
}

Cancellable<GifPipelineOutput> run_gif_pipeline(const std::vector<std::string>& inputs,
                                                const std::filesystem::path& work_dir, const GifEditParams& params,
                                                bool single_thread, const CancelFlag& cancel,
                                                std::chrono::seconds timeout) {
  if (inputs.empty()) return fail("no input GIF provided");
  std::error_code ec;
  std::filesystem::create_directories(work_dir, ec);
  if (ec) return fail("cannot create GIF work directory: {}", ec.message());

  GifPipelineOutput out;
  std::optional<MergedSource> merged;  // deleted when the pipeline returns
  std::string source_path = inputs.front();
  std::uint64_t offset = 0;
  if (inputs.size() == 1) {
    const auto bytes = TRY(read_gif_bytes(inputs.front()));
    out.source = TRY(parse_gif(bytes));
  } else {
    merged = TRY_STEP(merge_gif_inputs(inputs, work_dir, cancel, timeout));
    out.source = merged->info;
    source_path = merged->file.path().string();
    offset = 1;
  }

  GifEditParams working = params;
  if (working.trim_end >= out.source.frameCount)
    working.trim_end = out.source.frameCount == 0 ? 0 : out.source.frameCount - 1;
  const FramePlan plan = plan_frames(out.source, working);
  out.dropped_for_min_delay = plan.dropped_for_min_delay;
  // Holds pointers to `out.source`, `working` and `plan`, so these locals must stay in place until
  // the last pass is done.
  const GifPassContext ctx{timeout, gifsicle_path_arg(source_path), work_dir, &out.source, &working, &plan, offset,
                           cancel, single_thread};

  // A target of 0 counts as none. The requested lossy and colours matter only in this branch; the
  // search picks its own.
  if (!params.target_bytes || *params.target_bytes == 0) {
    out.effective_lossy = std::min<std::uint16_t>(params.lossy, 200);
    if (params.colors) out.effective_colors = std::clamp<std::uint16_t>(*params.colors, 2, 256);
    auto pass = TRY_STEP(render_gif_pass(ctx, out.effective_lossy, out.effective_colors));
    out.bytes = std::move(pass.bytes);
    out.output = std::move(pass.info);
    return out;
  }
  auto searched = TRY_STEP(search_target_size(ctx, *params.target_bytes));
  out.bytes = std::move(searched.output.bytes);
  out.output = std::move(searched.output.info);
  out.effective_lossy = searched.lossy;
  out.effective_colors = searched.colors;
  out.warnings = std::move(searched.warnings);
  return out;
}

}  // namespace velmora::gif
