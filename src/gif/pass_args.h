#pragma once
// The small pieces every gifsicle call of this module shares: temporary names, file arguments,
// frame ranges, and the mapping from a quality value to gifsicle's lossy level and colour count.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::gif {

struct SelectedFrame {
  std::uint64_t index = 0;  // in the source GIF, from 0
  std::uint16_t delay = 0;  // centiseconds
};

// Frames in a row (ascending or descending by one) that share a delay; last < first descends.
struct FrameRun {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint16_t delay = 0;
};

struct GifsicleQuality {
  std::uint16_t lossy = 0;  // 0: no lossy pass
  std::optional<std::uint16_t> colors;
};

GifsicleQuality quality_to_gifsicle_params(std::uint8_t quality);

// The next value of the process-wide temporary-name counter (from 1).
std::uint64_t next_temp_number();

// "{prefix}-{pid}-{n}.gif" in `dir`, n from one process-wide counter, so names never repeat.
std::filesystem::path temp_gif_path(const std::filesystem::path& dir, const std::string& prefix);

// A name gifsicle would read as an option or a frame selector gets "./" in front.
std::string gifsicle_path_arg(const std::filesystem::path& path);

std::vector<FrameRun> frame_runs(const std::vector<SelectedFrame>& frames);
// "-d", delay, "#i" or "#first-last" for each run.
std::vector<std::string> frame_selection_args(const std::vector<FrameRun>& runs);
// As above; a list too long for one command line is shortened by evening out odd delays.
std::vector<std::string> bounded_frame_selection_args(const std::vector<SelectedFrame>& frames);

}  // namespace velmora::gif
