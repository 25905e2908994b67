/*
 * Joins several GIFs into one temporary file with two stages of gifsicle runs. Each input is first
 * read and parsed here for its limits and facts, then expanded and scaled into a clip file of its
 * own; a last run places all clips behind the anchor. The facts returned are added up from the
 * inputs, not read from the merged file. Temporary files belong to StagedTempFile values, so an
 * early return removes them too, while the merged file passes to the caller.
 */
#include "gif/merge.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "gif/gifsicle.h"
#include "gif/pass_args.h"
#include "gif/files.h"

namespace velmora::gif {

namespace {

// A 1×1 fully transparent frame with a zero delay that restores to the background.
constexpr std::uint8_t kAnchorGif[43] = {
    'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x09, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// Compares against the room left above b, so the test itself cannot overflow; a sum too large
// stays at the maximum.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Owns one prepared clip file and its offset on the canvas. It must outlive the final merge run,
// which reads the file.
struct Clip {
  StagedTempFile file;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

Result<void> write_anchor(const std::filesystem::path& path) {
  if (const int error = write_new_file(path, imaging::ByteView(kAnchorGif, sizeof kAnchorGif)))
    return fail("cannot write transparent anchor GIF: {}", std::strerror(error));
  return {};
}

// Counts the collected delays, which leaves the anchor out. The rate is rounded to one decimal: 7
// frames in 900 ms give 7.8. A zero duration gives 0 instead of a division by zero.
void finish_info(GifInfo& info) {
  info.frameCount = info.frameDelaysCs.size();
  info.avgFps = info.totalDurationMs == 0
                    ? 0
                    : std::round(static_cast<double>(info.frameCount) * 1000 / info.totalDurationMs * 10) / 10;
  info.colorCount = std::max<std::uint16_t>(info.colorCount, 2);
}

}  // namespace

// Deletes the file held so far before taking over the other's. The self-test matters, since
// assigning a value to itself would otherwise delete its own file; the emptied source no longer
// deletes anything.
StagedTempFile& StagedTempFile::operator=(StagedTempFile&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

StagedTempFile::~StagedTempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

// Scales up or down by the smaller ratio, so the whole clip fits with its shape kept, and centres
// it. A 200×100 clip on a 400×300 canvas has ratios 2 and 3, so it becomes 400×200 at (0, 50).
// Both w and h must be non-zero, which parse_gif ensures.
ClipFit fit_clip(std::uint32_t W, std::uint32_t H, std::uint32_t w, std::uint32_t h) {
  if (w == W && h == H) return {w, h, 0, 0};
  const double scale = std::min(static_cast<double>(W) / w, static_cast<double>(H) / h);
  const auto fit = [](double v, std::uint32_t limit) {
    // Rounding may overshoot the canvas or, for a very thin clip, reach 0; the result is held
    // between 1 and the limit.
    return std::max<std::uint32_t>(std::min<double>(std::round(v), limit), 1);
  };
  ClipFit out;
  out.width = fit(scale * w, W);
  out.height = fit(scale * h, H);
  out.x = (W - out.width) / 2;
  out.y = (H - out.height) / 2;
  return out;
}

// The first input fixes canvas size and loop count for all. The time-out applies to each gifsicle
// run separately, not to the merge as a whole.
Cancellable<MergedSource> merge_gif_inputs(const std::vector<std::string>& inputs,
                                           const std::filesystem::path& work_dir, const CancelFlag& cancel,
                                           std::chrono::seconds timeout) {
  GifInfo merged;
  merged.colorCount = 0;
  std::vector<Clip> clips;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (is_cancelled(cancel)) return stopped();
    const auto bytes = TRY(read_gif_bytes(inputs[i]));
    const GifInfo info = TRY(parse_gif(bytes));
    if (i == 0) {
      merged.width = info.width;
      merged.height = info.height;
      merged.loopCount = info.loopCount;
    }
    merged.sizeBytes = saturating_add(merged.sizeBytes, info.sizeBytes);
    merged.totalDurationMs = saturating_add(merged.totalDurationMs, info.totalDurationMs);
    merged.colorCount = std::max(merged.colorCount, info.colorCount);
    merged.frameDelaysCs.insert(merged.frameDelaysCs.end(), info.frameDelaysCs.begin(), info.frameDelaysCs.end());
    // Tested before this input's gifsicle run, so a merge that is too long stops without preparing
    // the clip.
    if (merged.frameDelaysCs.size() > kMaxMergedFrames)
      return fail("merged GIF exceeds maximum frame limit ({} frames)", kMaxMergedFrames);

    const ClipFit fit = fit_clip(merged.width, merged.height, info.width, info.height);
    // A clip of another size may leave part of the canvas uncovered, so it counts as transparency
    // even when the clip itself has none.
    if (info.hasTransparency || info.width != merged.width || info.height != merged.height) merged.hasTransparency = true;
    Clip clip{StagedTempFile(temp_gif_path(work_dir, "gif-merge-clip")), fit.x, fit.y};
    // Unoptimizing turns frames stored as changes to earlier ones into full frames, which can then
    // be scaled and placed independently.
    std::vector<std::string> args{"--no-warnings", "--no-comments", "--no-names", "--unoptimize"};
    if (fit.width != info.width || fit.height != info.height)
      args.insert(args.end(), {"--resize", fmt::format("{}x{}", fit.width, fit.height), "--resize-method=lanczos3"});
    args.insert(args.end(), {gifsicle_path_arg(inputs[i]), "-o", gifsicle_path_arg(clip.file.path())});
    TRY_STEP(run_gifsicle_command(args, cancel, timeout));
    clips.push_back(std::move(clip));
  }

  const StagedTempFile anchor(temp_gif_path(work_dir, "gif-merge-anchor"));
  TRY(write_anchor(anchor.path()));
  MergedSource out{StagedTempFile(temp_gif_path(work_dir, "gif-merged")), std::move(merged)};
  std::vector<std::string> args{"--no-warnings", "--no-comments", "--no-names", "--merge", "--logical-screen",
                                fmt::format("{}x{}", out.info.width, out.info.height), gifsicle_path_arg(anchor.path())};
  // The options stand before the file they apply to. Background disposal clears each frame before
  // the next, so a smaller clip does not show remains of a larger one around it.
  for (const auto& clip : clips)
    args.insert(args.end(), {"--disposal=background", "--position", fmt::format("{},{}", clip.x, clip.y),
                             gifsicle_path_arg(clip.file.path())});
  args.insert(args.end(), {"-o", gifsicle_path_arg(out.file.path())});
  TRY_STEP(run_gifsicle_command(args, cancel, timeout));
  // Its facts come from the inputs; that gifsicle wrote something is checked all the same.
  std::error_code ec;
  // On error file_size returns the largest value, not 0, so a missing file is caught only by `ec`,
  // which has to be read after the call.
  if (std::filesystem::file_size(out.file.path(), ec) == 0 || ec) return fail("gifsicle produced an empty file");
  finish_info(out.info);
  return out;
}

}  // namespace velmora::gif
