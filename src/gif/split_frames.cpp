/*
 * Splits an edited GIF into numbered image files. The pipeline first renders the edits into one
 * GIF, which is staged in the work folder and exploded by gifsicle into one small GIF per frame;
 * each of these is then encoded in the requested format and written to the output folder. The
 * staged file and the explode folder belong to local objects that remove them on every way out.
 * Frames already written stay in the output folder if a later one fails or the job is cancelled.
 */
#include "gif/split_frames.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/text.h"
#include "gif/files.h"
#include "gif/gifsicle.h"
#include "gif/jobs.h"
#include "gif/merge.h"
#include "gif/parse.h"
#include "gif/pipeline.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"

namespace velmora::gif {

namespace {

namespace fs = std::filesystem;
// Given to the pipeline and again to the explode run, so it does not bound the split as a whole.
constexpr std::chrono::seconds kSplitTimeout{180};

// The explode folder and everything in it go when the split ends.
struct ExplodeDir {
  fs::path path;
  // The error code overload keeps a failed removal from throwing out of the destructor, and a
  // folder that was never created is no error.
  ~ExplodeDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The rendered GIF is only a step on the way, so anything that would cost picture quality or time
// for a smaller file is turned off.
GifEditParams split_params(GifEditParams params) {
  params.target_bytes.reset();
  params.colors.reset();
  params.lossy = 0;
  params.optimize_level = 1;
  params.loop_mode = LoopOnce{};
  return params;
}

const char* extension(GifSplitFormat format) {
  switch (format) {
    case GifSplitFormat::Png: return "png";
    case GifSplitFormat::Jpg: return "jpg";
    case GifSplitFormat::Gif: return "gif";
    case GifSplitFormat::Webp: return "webp";
  }
  // Reached only by a value outside the enum.
  return "png";
}

// gifsicle numbers exploded frames "frame.000" on, widening past 999, so the shorter name of
// two comes first and names of one length sort as text.
Result<std::vector<fs::path>> exploded_frames(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return fail("cannot read exploded frames: {}", ec.message());
  std::vector<fs::path> files;
  for (const auto& entry : it) {
    // An entry whose type cannot be read is skipped rather than ending the listing.
    std::error_code type_error;
    if (entry.is_regular_file(type_error)) files.push_back(entry.path());
  }
  // The files share one folder, so path length differs only by the name: "frame.999" comes before
  // "frame.1000", which plain text order would reverse.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    const auto& x = a.native();
    const auto& y = b.native();
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  });
  return files;
}

// `position` counts from 1 and serves the error messages only.
Result<imaging::Bytes> encode_frame(const imaging::Bytes& gif, std::size_t position, GifSplitFormat format,
                                    std::uint8_t quality) {
  if (format == GifSplitFormat::Gif) {
    // Written as gifsicle made it, once it is seen to be a GIF.
    if (auto parsed = parse_gif(gif); !parsed)
      return fail("cannot decode exploded frame #{}: {}", position, parsed.error());
    return gif;
  }
  auto frame = imaging::decode_gif_frame_bytes(gif);
  if (!frame) return fail("cannot decode exploded frame #{}: {}", position, frame.error());
  // A JPEG frame flattens onto white: the tool has no background colour.
  const auto as = format == GifSplitFormat::Png   ? imaging::OutputFormat::Png
                  : format == GifSplitFormat::Jpg ? imaging::OutputFormat::Jpeg
                                                  : imaging::OutputFormat::Webp;
  const auto out = TRY(imaging::make_output_record(as, quality, std::nullopt));
  return TRY(imaging::reencode(out, *frame)).bytes;
}

}  // namespace

// The removed characters are all ASCII, so going byte by byte cannot split a UTF-8 character. With
// the slashes gone, the prefix cannot lead into another folder.
std::string clean_frame_prefix(std::string_view prefix) {
  std::string kept;
  for (char c : prefix)
    // A NUL would end the name early, so it goes with the characters file systems refuse.
    if (c != '\0' && std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos) kept.push_back(c);
  // Trimmed after the removal, which can bring spaces to the ends: "/ clip" becomes " clip" and
  // then "clip".
  const std::string trimmed(text::trim_unicode(kept));
  return trimmed.empty() ? std::string("frame") : trimmed;
}

std::string frame_file_name(const std::string& prefix, std::size_t index, std::size_t count, GifSplitFormat format) {
  // Pads to at least three digits and to more when the count needs it, so the names sort in frame
  // order: frame 1 is "clip_001.png" of 12 and "clip_0001.png" of 1200.
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  return fmt::format("{}_{:0{}}.{}", prefix, index, width, extension(format));
}

Cancellable<GifSplitResult> split_gif_frames(const GifSplitFramesRequest& request, const fs::path& work_dir,
                                             GifManager& manager) {
  const auto start = std::chrono::steady_clock::now();
  const auto inputs = input_paths(request.input, request.inputs);
  const GifJob job = manager.begin_job();
  auto out = TRY_STEP(run_gif_pipeline(inputs, work_dir, split_params(request.params), false, job.flag, kSplitTimeout));
  if (is_cancelled(job.flag)) return stopped();

  const StagedTempFile staged(temp_gif_path(work_dir, "gif-split-src"));
  // The process id and a number keep splits that share a work folder apart; the listing takes in
  // every regular file it finds there. Declared before the folder is made, so a failure in between
  // is covered too.
  const ExplodeDir explode{work_dir / fmt::format("explode-{}-{}", ::getpid(), next_temp_number())};
  if (const int error = write_new_file(staged.path(), out.bytes))
    return fail("cannot stage split source GIF: {}", std::strerror(error));
  // The staged file now holds the GIF, so the memory is released before the frames are decoded.
  out.bytes = {};
  std::error_code ec;
  fs::create_directories(explode.path, ec);
  if (ec) return fail("cannot create explode work dir: {}", ec.message());
  // --unoptimize makes each exploded file a full picture instead of just the area that changed.
  TRY_STEP(run_gifsicle_command(
      {"--no-warnings", "--no-comments", "--no-names", "--no-loopcount", "--unoptimize", "--explode",
       gifsicle_path_arg(staged.path()), "-o", gifsicle_path_arg(explode.path / "frame")},
      job.flag, kSplitTimeout));
  const auto frames = TRY(exploded_frames(explode.path));
  if (frames.empty()) return fail("gifsicle --explode produced no frame files");

  const fs::path output_dir(static_cast<const std::string&>(request.output_dir));
  // Made only once there are frames to write, so an earlier failure leaves no new empty folder
  // behind.
  fs::create_directories(output_dir, ec);
  if (ec) return fail("cannot create output folder {}: {}", text::to_valid_utf8(request.output_dir), ec.message());

  const std::string prefix = clean_frame_prefix(request.prefix);
  GifSplitResult result;
  result.output_dir = text::to_valid_utf8(request.output_dir);
  result.frame_count = frames.size();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Checked before each frame, so a cancel during a long split waits for one frame at most.
    if (is_cancelled(job.flag)) return stopped();
    const std::size_t position = i + 1;
    imaging::Bytes frame;
    int error = 0;
    if (!read_whole_file(frames[i], frame, error))
      return fail("cannot read exploded frame #{}: {}", position, std::strerror(error));
    const auto bytes = TRY(encode_frame(frame, position, request.format, request.quality));
    const auto written = TRY(imaging::write_output_file(
        output_dir / frame_file_name(prefix, position, frames.size(), request.format), bytes, false));
    // Compares before adding, because an unsigned sum would wrap without notice.
    result.total_bytes = result.total_bytes > std::numeric_limits<std::uint64_t>::max() - bytes.size()
                             ? std::numeric_limits<std::uint64_t>::max()
                             : result.total_bytes + bytes.size();
    // Uses the path the writer returned, not the one asked for.
    if (result.first_file.empty()) result.first_file = text::to_valid_utf8(written.native());
  }
  result.elapsed_ms = elapsed_ms(start);
  return result;
}

}  // namespace velmora::gif
