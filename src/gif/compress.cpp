/*
 * Recompresses one GIF and answers whichever is smaller, the pipeline's output or the source
 * bytes. The source is read and parsed first, because its frame count sets the trim range and its
 * bytes and details are the fallback answer.
 */
#include "gif/compress.h"

#include <algorithm>

#include "gif/parse.h"
#include "gif/pipeline.h"
#include "gif/stale_work.h"
#include "gif/work_dirs.h"

namespace velmora::gif {

namespace {

constexpr std::chrono::seconds kCompressTimeout{180};
constexpr char kKeptSourceWarning[] = "output was not smaller; original GIF preserved";

}  // namespace

Cancellable<RecompressedGif> compress_gif(const std::string& path, std::uint8_t quality,
                                          std::optional<std::uint64_t> target_bytes, const CancelFlag& cancel) {
  auto source = TRY(read_gif_bytes(path));
  const GifInfo info = TRY(parse_gif(source));
  // 5 becomes 10 and 200 becomes 100; the clamped value is also the one reported back.
  const auto clamped = static_cast<std::uint8_t>(std::clamp<int>(quality, 10, 100));
  const auto mapped = quality_to_gifsicle_params(clamped);

  GifEditParams params;
  params.lossy = mapped.lossy;
  params.colors = mapped.colors;
  params.target_bytes = target_bytes;
  // The index of the last frame, so 12 frames give 11. Zero is handled apart because 0 - 1 would
  // wrap in unsigned arithmetic.
  params.trim_end = info.frameCount == 0 ? 0 : info.frameCount - 1;

  const auto work_dir = TRY(private_temp_dir("velmora-gif-tmp"));
  sweep_stale_work_files(work_dir);
  auto out = run_gif_pipeline({path}, work_dir, params, /*single_thread=*/true, cancel, kCompressTimeout);
  if (!out) {
    // A run the batch's flag stopped is a cancelled item, whatever step noticed it.
    if (is_cancelled(cancel)) return stopped();
    return std::unexpected(std::move(out).error());
  }

  RecompressedGif result;
  result.quality = clamped;
  // Taken before the choice below, so the pipeline's warnings are kept even when its output is
  // dropped.
  result.warnings = std::move(out->warnings);
  // Strictly smaller: an output of equal size also keeps the source.
  if (out->bytes.size() < source.size()) {
    result.palette_size = out->effective_colors.value_or(out->output.colorCount);
    result.width = out->output.width;
    result.height = out->output.height;
    result.lossless = out->effective_lossy == 0;
    result.bytes = std::move(out->bytes);
  } else {
    result.warnings.emplace_back(kKeptSourceWarning);
    result.palette_size = info.colorCount;
    result.width = info.width;
    result.height = info.height;
    // The source bytes go out unchanged, so nothing is lost whatever lossy setting the run used.
    result.lossless = true;
    result.bytes = std::move(source);
  }
  return result;
}

}  // namespace velmora::gif
