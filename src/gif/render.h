#pragma once
// One render pass: the edit parameters and the frame plan written as gifsicle options, one
// gifsicle run, and the output read back and parsed (a zero exit status proves nothing).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "gif/parse.h"
#include "gif/pass_args.h"
#include "gif/request.h"

namespace velmora::gif {

struct FramePlan {
  std::vector<SelectedFrame> frames;  // in output order
  std::uint64_t dropped_for_min_delay = 0;
  bool retimed = false;  // the output is built from an explicit frame selection
};

struct GifPassContext {
  std::chrono::seconds timeout{180};
  std::string input_arg;  // already in file-argument form
  std::filesystem::path work_dir;
  const GifInfo* source = nullptr;  // its width and height (a merged source: the canvas)
  const GifEditParams* params = nullptr;
  const FramePlan* plan = nullptr;
  std::uint64_t frame_offset = 0;  // 1 for a merged source, whose frame 0 is the anchor
  CancelFlag cancel;
  bool single_thread = false;
};

struct PassOutput {
  std::vector<std::uint8_t> bytes;
  GifInfo info;
};

// The whole argument list of one pass writing to `output`.
std::vector<std::string> render_pass_args(const GifPassContext& ctx, std::uint16_t lossy,
                                          std::optional<std::uint16_t> colors, const std::filesystem::path& output);

Cancellable<PassOutput> render_gif_pass(const GifPassContext& ctx, std::uint16_t lossy,
                                        std::optional<std::uint16_t> colors);

// Reads a file gifsicle wrote, refusing an empty one, and deletes it.
Result<std::vector<std::uint8_t>> take_gifsicle_output(const std::filesystem::path& path);

}  // namespace velmora::gif
