#pragma once
// Several clips joined into one source GIF: each fitted into the first clip's screen, all placed
// on that canvas behind a one-pixel transparent anchor frame (frame 0, left out by the passes).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cancel.h"
#include "core/result.h"
#include "gif/parse.h"

namespace velmora::gif {

inline constexpr std::size_t kMaxMergedFrames = 4000;

// A temporary file deleted (errors ignored) with the value.
class StagedTempFile {
 public:
  StagedTempFile() = default;
  explicit StagedTempFile(std::filesystem::path path) : path_(std::move(path)) {}
  StagedTempFile(StagedTempFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  StagedTempFile& operator=(StagedTempFile&& other) noexcept;
  StagedTempFile(const StagedTempFile&) = delete;
  ~StagedTempFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Where a clip of w×h sits on the canvas, and its size there.
struct ClipFit {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};
ClipFit fit_clip(std::uint32_t canvas_w, std::uint32_t canvas_h, std::uint32_t w, std::uint32_t h);

struct MergedSource {
  StagedTempFile file;
  GifInfo info;  // made up from the inputs; the anchor is not counted
};

Cancellable<MergedSource> merge_gif_inputs(const std::vector<std::string>& inputs,
                                           const std::filesystem::path& work_dir, const CancelFlag& cancel,
                                           std::chrono::seconds timeout);

}  // namespace velmora::gif
