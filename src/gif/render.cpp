/*
 * Translates a pass context into a gifsicle command line, runs it into a temporary file in the
 * work folder, and takes the result back as bytes and parsed info. Requested values are brought
 * into range while the arguments are built, since they arrive unbounded. Options that change the
 * picture stand before the input file, and the frame selection stands after it, because gifsicle
 * applies each to what it reads there.
 */
#include "gif/render.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "gif/files.h"
#include "gif/gifsicle.h"

namespace velmora::gif {

namespace {

// The crop fitted inside the W×H screen; none when it keeps the whole screen.
std::optional<GifCropRect> fitted_crop(const GifEditParams& params, std::uint32_t W, std::uint32_t H) {
  if (!params.crop) return std::nullopt;
  const GifCropRect& c = *params.crop;
  GifCropRect out;
  // An origin past the edge moves to the last column or row, and the size is cut to what remains,
  // at least one pixel: on a 100-wide screen, x 90 with width 30 becomes width 10.
  out.x = std::min(c.x, W - 1);
  out.y = std::min(c.y, H - 1);
  out.width = c.width == 0 ? 1 : std::min(c.width, std::max(W - out.x, 1u));
  out.height = c.height == 0 ? 1 : std::min(c.height, std::max(H - out.y, 1u));
  // Compared after fitting, so an oversized crop from the corner counts as none too and does not
  // force --unoptimize.
  if (out.x == 0 && out.y == 0 && out.width == W && out.height == H) return std::nullopt;
  return out;
}

// Clockwise quarter turns in degrees (0, 90, 180, 270), the nearest to the request.
unsigned quarter_turn(std::uint16_t degrees) {
  // Halfway rounds up: 45 becomes 90 and 44 becomes 0. 350 rounds to 360, which the last remainder
  // turns into 0.
  unsigned r = degrees % 360;
  if (r % 90 != 0) r = (r + 45) / 90 * 90;
  return r % 360;
}

// A requested side of 0 becomes 1, and no side above 8192 is asked for.
std::uint32_t side(std::uint32_t v) { return std::clamp<std::uint32_t>(v, 1, 8192); }

void add_resize(std::vector<std::string>& args, const GifResizeSpec& resize) {
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, ResizeNone>) return;
        else {
          if constexpr (std::is_same_v<R, ResizeWidth>) args.insert(args.end(), {"--resize-width", std::to_string(side(r.width))});
          if constexpr (std::is_same_v<R, ResizeHeight>)
            args.insert(args.end(), {"--resize-height", std::to_string(side(r.height))});
          // One number serves as both sides of a square box, so the longer edge is the one limited
          // and the proportions stay.
          if constexpr (std::is_same_v<R, ResizeMaxEdge>)
            args.insert(args.end(), {"--resize-fit", fmt::format("{0}x{0}", side(r.max_edge))});
          if constexpr (std::is_same_v<R, ResizeExact>)
            args.insert(args.end(), {"--resize", fmt::format("{}x{}", side(r.width), side(r.height))});
          args.emplace_back("--resize-method=lanczos3");
        }
      },
      resize);
}

// gifsicle counts the repeats after the first play, so 3 plays are written as --loopcount=2. One
// play needs no loop count at all.
std::string loop_arg(const GifLoopMode& mode) {
  if (std::holds_alternative<LoopForever>(mode)) return "--loopcount=forever";
  if (std::holds_alternative<LoopOnce>(mode)) return "--no-loopcount";
  if (const auto* count = std::get_if<LoopCount>(&mode))
    return count->times >= 2 ? fmt::format("--loopcount={}", count->times - 1) : "--no-loopcount";
  return "--same-loopcount";
}

// Copies the text, since a later strerror call may overwrite its buffer.
std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

std::vector<std::string> render_pass_args(const GifPassContext& ctx, std::uint16_t lossy,
                                          std::optional<std::uint16_t> colors, const std::filesystem::path& output) {
  const GifEditParams& p = *ctx.params;
  std::vector<std::string> args{"--no-warnings", "--no-comments", "--no-names"};
  if (ctx.single_thread) args.emplace_back("--threads=1");

  const auto crop = fitted_crop(p, ctx.source->width, ctx.source->height);
  unsigned r = quarter_turn(p.rotate_deg);
  bool flip = p.flip_h;
  // A vertical flip is a horizontal one plus a half turn.
  if (p.flip_v) {
    // Must come before the turn is mirrored below. Both flips together cancel the mirror and leave
    // just the half turn.
    r = (r + 180) % 360;
    flip = !flip;
  }
  const bool resized = !std::holds_alternative<ResizeNone>(p.resize);
  // Optimized frames may hold only what changed since the one before. Moving, dropping or
  // reshaping them needs full pictures first.
  if (resized || ctx.frame_offset != 0 || crop || ctx.plan->retimed || flip || r != 0) args.emplace_back("--unoptimize");
  if (crop) args.insert(args.end(), {"--crop", fmt::format("{},{}+{}x{}", crop->x, crop->y, crop->width, crop->height)});
  if (flip) {
    args.emplace_back("--flip-horizontal");
    // The request turns first and mirrors second, while gifsicle mirrors first. Swapping the two
    // reverses the turn: 90 with a horizontal flip becomes the flip followed by 270.
    r = (360 - r) % 360;
  }
  if (r != 0) args.push_back(fmt::format("--rotate-{}", r));
  add_resize(args, p.resize);
  args.push_back(loop_arg(p.loop_mode));
  args.push_back(fmt::format("-O{}", std::clamp<int>(p.optimize_level, 1, 3)));
  if (lossy != 0) args.push_back(fmt::format("--lossy={}", std::min<std::uint16_t>(lossy, 200)));
  if (colors) args.insert(args.end(), {"--colors", std::to_string(std::clamp<int>(*colors, 2, 256)), "--color-method=diversity"});
  args.push_back(ctx.input_arg);

  // Plan indexes do not count the anchor, so plan frame 0 is frame 1 of the merged file. The
  // selection is written even for an unchanged plan, or the anchor would appear in the output.
  if (ctx.frame_offset != 0) {
    auto shifted = ctx.plan->frames;
    for (auto& frame : shifted) frame.index += ctx.frame_offset;
    const auto selection = bounded_frame_selection_args(shifted);
    args.insert(args.end(), selection.begin(), selection.end());
  } else if (ctx.plan->retimed) {
    const auto selection = bounded_frame_selection_args(ctx.plan->frames);
    args.insert(args.end(), selection.begin(), selection.end());
  }
  args.insert(args.end(), {"-o", gifsicle_path_arg(output)});
  return args;
}

Result<std::vector<std::uint8_t>> take_gifsicle_output(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  int error = 0;
  // `error` keeps the reason for a failed read, as the unlink that follows may change errno. The
  // file is removed whether or not the read worked.
  const bool read = read_whole_file(path, bytes, error);
  ::unlink(path.c_str());
  if (!read) return fail("failed to read gifsicle output: {}", errno_text(error));
  if (bytes.empty()) return fail("gifsicle produced an empty file");
  return bytes;
}

Cancellable<PassOutput> render_gif_pass(const GifPassContext& ctx, std::uint16_t lossy,
                                        std::optional<std::uint16_t> colors) {
  const auto output = temp_gif_path(ctx.work_dir, "gif-out");
  const auto args = render_pass_args(ctx, lossy, colors, output);
  auto ran = run_gifsicle_command(args, ctx.cancel, ctx.timeout);
  // A run that failed or was stopped may leave a partial file, which is removed before the error
  // is passed on.
  if (!ran) {
    ::unlink(output.c_str());
    return std::unexpected(std::move(ran).error());
  }
  PassOutput out;
  out.bytes = TRY(take_gifsicle_output(output));
  out.info = TRY(parse_gif(out.bytes));
  return out;
}

}  // namespace velmora::gif
