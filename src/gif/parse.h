#pragma once
// Our read-only view of a GIF: one forward pass over its blocks that skips the image data without
// decoding it, enforces the tool's safety limits and collects what the editor shows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json_write.h"
#include "core/result.h"

namespace velmora::gif {

inline constexpr std::uint64_t kMaxGifFileBytes = 200ull * 1024 * 1024;
inline constexpr std::uint32_t kMaxGifSide = 8192;
inline constexpr std::uint64_t kMaxGifArea = 16'000'000;
inline constexpr std::size_t kMaxGifFrames = 2000;

struct GifInfo {
  std::vector<std::uint16_t> frameDelaysCs;  // 0 and a missing delay count as 10
  std::size_t frameCount = 0;
  std::uint64_t totalDurationMs = 0;
  double avgFps = 0;
  std::uint64_t sizeBytes = 0;
  std::optional<std::uint16_t> loopCount;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t colorCount = 2;
  bool hasTransparency = false;
};

struct GifProbeResult {
  std::string path;
  std::string name;
  GifInfo info;
};

Result<GifInfo> parse_gif(std::span<const std::uint8_t> data);

// The position just after the terminator of the sub-block chain that starts at `pos`.
Result<std::size_t> skip_sub_blocks(std::span<const std::uint8_t> data, std::size_t pos);

Result<GifProbeResult> probe_gif_file(const std::string& path);

// The whole of a GIF the tool edits: "cannot read {}: {}", or the size-limit text before
// anything is read.
Result<std::vector<std::uint8_t>> read_gif_bytes(const std::string& path);

}  // namespace velmora::gif

namespace velmora::json {
template <>
struct Record<gif::GifProbeResult> {
  using R = gif::GifProbeResult;
  static constexpr auto fields = std::tuple{
      field("path", &R::path),
      field("name", &R::name),
      computed("sizeBytes", +[](const R& r) { return r.info.sizeBytes; }),
      computed("width", +[](const R& r) { return r.info.width; }),
      computed("height", +[](const R& r) { return r.info.height; }),
      computed("frameCount", +[](const R& r) { return static_cast<std::uint64_t>(r.info.frameCount); }),
      computed("frameDelaysCs", +[](const R& r) { return r.info.frameDelaysCs; }),
      computed("totalDurationMs", +[](const R& r) { return r.info.totalDurationMs; }),
      computed("avgFps", +[](const R& r) { return r.info.avgFps; }),
      computed("loopCount", +[](const R& r) { return r.info.loopCount; }),
      computed("hasTransparency", +[](const R& r) { return r.info.hasTransparency; }),
      computed("colorCount", +[](const R& r) { return r.info.colorCount; }),
  };
};
}  // namespace velmora::json
