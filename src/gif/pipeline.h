#pragma once
// The one edit engine behind preview, export, frame split and the compress tool's GIF path: one
// source (an input, or several merged), a frame plan, and one render pass, or up to five when a
// target size is searched for.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "gif/render.h"

namespace velmora::gif {

inline constexpr char kTargetMissedWarning[] = "could not reach target size; returning smallest result";

struct GifPipelineOutput {
  GifInfo source;
  std::vector<std::uint8_t> bytes;
  GifInfo output;
  std::vector<std::string> warnings;
  std::uint64_t dropped_for_min_delay = 0;
  std::optional<std::uint16_t> effective_colors;
  std::uint16_t effective_lossy = 0;
};

// `inputs` when it names any clip, else `input` alone.
std::vector<std::string> input_paths(const std::string& input, const std::vector<PathString>& inputs);

FramePlan plan_frames(const GifInfo& source, const GifEditParams& params);

struct SearchedPass {
  PassOutput output;
  std::uint16_t lossy = 0;
  std::optional<std::uint16_t> colors;
  std::vector<std::string> warnings;
};

// Up to five passes at qualities chosen by bisection; the best one within `target`, else the
// smallest with a warning.
Cancellable<SearchedPass> search_target_size(const GifPassContext& ctx, std::uint64_t target);

Cancellable<GifPipelineOutput> run_gif_pipeline(const std::vector<std::string>& inputs,
                                                const std::filesystem::path& work_dir, const GifEditParams& params,
                                                bool single_thread, const CancelFlag& cancel,
                                                std::chrono::seconds timeout);

}  // namespace velmora::gif
