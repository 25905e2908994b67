/*
 * Loads pictures into erase sessions, erases marked areas, steps through the history and hands out
 * the result. An erase cuts a patch out of the session under its lock, inpaints that copy outside
 * the session callback, then enters the session again to commit it. The generation counter ties
 * the two visits together, so any code that changes the current image for good must raise it. Edit
 * count, history and preview describe the current image and have to change along with it inside
 * one callback. Where a preview cannot be written, the pixel change is taken back.
 */
#include "eraser/eraser.h"

#include <algorithm>
#include <chrono>

#include "core/paths.h"
#include "core/runtime.h"
#include "eraser/inpaint.h"
#include "eraser/plan.h"
#include "eraser/preview.h"
#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/model_source.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "models/installed.h"

namespace velmora::eraser {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t elapsed_ms(Clock::time_point start) { return imaging::elapsed_ms_since(start); }

// Reads live session state, so call it inside the session callback and after the counts and
// history are updated; otherwise can_undo and edit_count describe the state before the change.
EraserApplyResult result_of(const EraserImageSession& s, Clock::time_point start) {
  EraserApplyResult r;
  if (s.preview.path()) r.preview_path = models::path_text(*s.preview.path());
  r.width = s.width, r.height = s.height;
  r.edit_count = s.edit_count;
  r.can_undo = s.history.can_undo(), r.can_redo = s.history.can_redo();
  r.elapsed_ms = elapsed_ms(start);
  return r;
}

// Held at zero because a negative sum would wrap to a huge unsigned count: 3 with a delta of -5
// gives 0.
std::uint64_t apply_delta(std::uint64_t count, std::int64_t delta) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(count) + delta));
}

// Pastes a block into the current image, telling the preview which rows changed.
void paste_into_current(EraserImageSession& s, const Rect& rect, const imaging::Bytes& block) {
  paste_rect_pixels(s.current, rect, block);
  s.preview_blocks.rows_changed(rect.y, rect.y + rect.height);
}

// Makes the current image the loaded one again.
void restore_loaded(EraserImageSession& s) {
  // A copy, so that `loaded` remains for later resets and redos.
  s.current = s.loaded;
  s.preview_blocks.rows_changed(0, s.height);
}

// Moves the image one edit back (undone) or forward (redone) through `e`.
void take_step(EraserImageSession& s, const PatchUndoEntry& e, bool back) {
  // An entry made by a reset has no `after` pixels; its redo goes through the loaded image
  // instead. Its undo uses `before` like any other.
  if (back) paste_into_current(s, e.rect, e.before);
  else if (e.after_is_loaded) restore_loaded(s);
  else paste_into_current(s, e.rect, e.after);
  // Undo applies the negated delta: a reset after 3 edits stores -3, so undoing it takes the count
  // from 0 back to 3.
  s.edit_count = apply_delta(s.edit_count, back ? -e.edit_delta : e.edit_delta);
}

// An undo (`back`) or redo, then a fresh preview while edits remain, none once the image is as
// loaded. A preview that cannot be written takes the step back, so a refused step changes nothing.
Result<EraserApplyResult> step(EraserImageSession& s, const std::filesystem::path& dir, Clock::time_point start,
                               bool back) {
  // Null when there is nothing to step to. The preview is still refreshed or dropped and a result
  // returned, but the generation stays the same.
  PatchUndoEntry* e = back ? s.history.undo() : s.history.redo();
  if (e) take_step(s, *e, back);
  if (s.edit_count != 0) {
    if (auto written = write_preview(s, dir); !written) {
      // The history has already moved, so it is moved the other way, and the entry that returns is
      // played in reverse.
      if (e) take_step(s, *(back ? s.history.redo() : s.history.undo()), !back);
      return fail(std::move(written).error());
    }
  } else {
    s.preview.reset();
  }
  // Raised only once the preview is settled: a refused step leaves the image as it was, so an
  // erase in progress can still commit.
  if (e) ++s.generation;
  return result_of(s, start);
}

// What an erase takes from the session under its lock: the patch it may change, cut out.
struct ErasePlan {
  std::vector<EraseRegion> regions;  // crops relative to `patch`
  Rect patch;
  imaging::RgbaImage working;      // the session's pixels inside `patch`
  std::vector<std::uint8_t> mask;  // the marks inside `patch`
  // The session's generation when the patch was cut, compared again at commit.
  std::uint64_t generation = 0;
};

// Copies only the union of the crops, not the whole image, which keeps the work under the lock and
// the later undo entry small.
ErasePlan cut_patch(const EraserImageSession& s, std::vector<EraseRegion> regions,
                    const std::vector<std::uint8_t>& full_mask) {
  ErasePlan p;
  p.patch = crop_union(regions);
  // The union must be known before the crops are shifted. With a patch starting at x = 480, a crop
  // at 500 becomes 20.
  for (auto& r : regions) r.crop.x -= p.patch.x, r.crop.y -= p.patch.y;
  p.regions = std::move(regions);
  p.working.width = p.patch.width, p.working.height = p.patch.height;
  const auto block = copy_rect_pixels(s.current, p.patch);
  p.working.pixels.assign(block.begin(), block.end());
  p.mask.resize(std::size_t{p.patch.width} * p.patch.height);
  // `full_mask` has the stride of the whole image, while the patch mask is packed to its own
  // width.
  for (std::uint32_t y = 0; y < p.patch.height; ++y)
    std::copy_n(&full_mask[std::size_t{p.patch.y + y} * s.width + p.patch.x], p.patch.width,
                &p.mask[std::size_t{y} * p.patch.width]);
  p.generation = s.generation;
  return p;
}

imaging::Bytes bytes_of(const imaging::RgbaImage& image) { return {image.pixels.begin(), image.pixels.end()}; }

}  // namespace

Result<EraserLoadResult> load_image_session(EraserManager& manager, const std::string& path, std::uint64_t order) {
  // Zero means the caller brought no order, so a new one is drawn.
  if (order == 0) order = next_task_id();
  // Registered before the slow decoding, and presented again in open_loaded, so that competing
  // loads are ranked by their order and not by which one finishes decoding first.
  manager.sessions().begin_load(order);
  auto [decoded, bytes_in] = TRY(imaging::read_model_source(resolve_path(path)));
  EraserLoadResult out;
  // Warnings accompany the result and do not stop the load.
  if (decoded.props.frame_count > 1)
    out.warnings.push_back({WarningCode::MultiPage, fmt::format("{} pages", decoded.props.frame_count)});
  if (decoded.props.bit_depth > 8)
    out.warnings.push_back({WarningCode::BitDepth, fmt::format("{}-bit", decoded.props.bit_depth)});
  EraserImageSession s;
  s.id = manager.sessions().next_id();
  s.source_path = path;
  s.width = decoded.rgba.width, s.height = decoded.rgba.height;
  // `current` is copied before `loaded` takes over the buffer; in the reverse order it would copy
  // from a moved-from image.
  s.current = decoded.rgba;
  s.loaded = std::move(decoded.rgba);
  out.session_id = s.id;
  out.path = path;
  out.width = s.width, out.height = s.height;
  out.source_format = decoded.props.format;
  out.bytes_in = bytes_in;
  // Copied beforehand because the arguments of a call are evaluated in no fixed order, and `s` is
  // moved in that same call.
  std::string id = s.id;
  TRY(manager.sessions().open_loaded(order, std::move(id), std::move(s), kLoadSupersededText));
  return out;
}

Result<EraserApplyResult> apply_erase(EraserManager& manager, const std::filesystem::path& model,
                                      const std::filesystem::path& preview_dir, const EraserApplyRequest& request) {
  // Filled by `infer` while the regions are processed and read through the second callback at
  // commit, when its value is known. Both callbacks refer to this local, which outlives the call
  // they are passed to.
  std::string provider;
  const InferenceStep infer = [&](std::span<const std::uint8_t> picture, std::span<const std::uint8_t> mask) {
    return manager.infer_crop(model, picture, mask, provider);
  };
  return apply_erase_with(
      manager, infer, [&] { return provider; }, preview_dir, request);
}

Result<EraserApplyResult> apply_erase_with(EraserManager& manager, const InferenceStep& infer,
                                           const std::function<std::string()>& provider,
                                           const std::filesystem::path& preview_dir,
                                           const EraserApplyRequest& request) {
  const auto start = Clock::now();
  // The callback can only return a plan or an error, so the case of no marked regions is passed
  // out through this variable and the empty plan is ignored.
  std::optional<EraserApplyResult> nothing_to_do;
  auto plan = TRY(
      manager.sessions().with(request.session_id, kApplyExpiredText, [&](EraserImageSession& s) -> Result<ErasePlan> {
        const auto mask = rasterize_strokes(request.strokes, s.width, s.height);
        auto regions = plan_regions(mask, s.width, s.height);
        if (regions.empty()) {
          nothing_to_do = result_of(s, start);
          return ErasePlan{};
        }
        return cut_patch(s, std::move(regions), mask);
      }));
  if (nothing_to_do) return *nothing_to_do;

  // Taken before inpainting alters `working`; it serves both the rollback and the undo entry.
  auto before = bytes_of(plan.working);
  // Regions run in turn on one patch, so where crops overlap a later region reads what an earlier
  // one wrote. A failure here leaves the session untouched, since only the copy has changed.
  for (const auto& region : plan.regions) TRY(inpaint_region(plan.working, plan.mask, region, infer));
  auto after = bytes_of(plan.working);

  // A session that is gone by now is reported with the same text as a changed image.
  return manager.sessions().with(request.session_id, kChangedText,
                                 [&](EraserImageSession& s) -> Result<EraserApplyResult> {
                                   // An undo, redo, reset or another erase came meanwhile: this erase ran on an image
                                   // that is no longer there, and committing it would silently take their change back.
                                   if (s.generation != plan.generation) return fail(std::string(kChangedText));
                                   paste_into_current(s, plan.patch, after);
                                   // Committed only with its preview: a refused erase leaves the image as it was.
                                   if (auto written = write_preview(s, preview_dir); !written) {
                                     // Count, generation and history have not been touched yet, so
                                     // putting the pixels back is enough.
                                     paste_into_current(s, plan.patch, before);
                                     return fail(std::move(written).error());
                                   }
                                   s.edit_count += 1;
                                   ++s.generation;
                                   // Both blocks can be given away now that no rollback can
                                   // follow. The 1 is the entry's edit delta, and false says that
                                   // `after` holds real pixels.
                                   s.history.push({std::move(before), std::move(after), plan.patch, 1, false});
                                   auto r = result_of(s, start);
                                   r.provider = provider();
                                   r.regions_processed = plan.regions.size();
                                   return r;
                                 });
}

Result<EraserApplyResult> undo_step(EraserManager& manager, const std::filesystem::path& preview_dir,
                                    std::string_view session_id) {
  // Started before the session is entered, so the reported time includes any wait for it.
  const auto start = Clock::now();
  return manager.sessions().with(session_id, kExpiredText, [&](EraserImageSession& s) -> Result<EraserApplyResult> {
    return step(s, preview_dir, start, true);
  });
}

Result<EraserApplyResult> redo_step(EraserManager& manager, const std::filesystem::path& preview_dir,
                                    std::string_view session_id) {
  const auto start = Clock::now();
  return manager.sessions().with(session_id, kExpiredText, [&](EraserImageSession& s) -> Result<EraserApplyResult> {
    return step(s, preview_dir, start, false);
  });
}

Result<EraserApplyResult> reset_session(EraserManager& manager, std::string_view session_id) {
  const auto start = Clock::now();
  return manager.sessions().with(session_id, kExpiredText, [&](EraserImageSession& s) -> Result<EraserApplyResult> {
    // Without edits no history entry is made, so an undo does not land on a reset that changed
    // nothing.
    if (s.edit_count != 0) {
      PatchUndoEntry e;
      e.rect = {0, 0, s.width, s.height};
      // Must be read before restore_loaded overwrites the pixels, just as the delta below needs
      // the count before it is cleared.
      e.before = bytes_of(s.current);
      // Spares a second full-size copy in the history, since the session keeps the loaded image
      // anyway.
      e.after_is_loaded = true;
      e.edit_delta = -static_cast<std::int64_t>(s.edit_count);
      restore_loaded(s);
      s.edit_count = 0;
      ++s.generation;
      s.history.push(std::move(e));
    }
    // An image without edits has no preview, the same rule that step() follows.
    s.preview.reset();
    return result_of(s, start);
  });
}

Result<EraserExportResult> export_image(EraserManager& manager, const EraserExportRequest& request) {
  const auto start = Clock::now();
  struct Copy {
    std::string source;
    imaging::RgbaImage image;
  };
  // The pixels are copied in the callback so that encoding and writing do not hold up the session.
  auto copy = TRY(manager.sessions().with(request.session_id, kExpiredText, [](EraserImageSession& s) -> Result<Copy> {
    return Copy{s.source_path, s.current};
  }));
  const auto& image = copy.image;
  TRY(imaging::validate_format_dimensions(request.format, image.width, image.height));
  const ResolvedPath output = resolve_path(request.output);
  // The source is never replaced: named as the output, it gets a free name beside it.
  const bool may_overwrite = request.overwrite && !same_file(resolve_path(copy.source), output);
  // A JPEG flattens onto white: the eraser has no background colour of its own.
  const auto out = TRY(imaging::make_output_record(request.format, request.quality, std::nullopt));
  const auto encoded = TRY(imaging::reencode(out, image));
  const auto& bytes = encoded.bytes;
  const auto written = TRY(imaging::write_output_file(output, bytes, may_overwrite));
  EraserExportResult r;
  // Reports the path actually written, which can differ from the requested one when that file may
  // not be replaced.
  r.output = models::path_text(written);
  r.width = image.width, r.height = image.height;
  r.bytes_out = bytes.size();
  r.format = request.format;
  r.elapsed_ms = elapsed_ms(start);
  return r;
}

// Encodes the current pixels with all edits, from a copy, after the session callback has ended.
Result<imaging::Bytes> render_for_clipboard(EraserManager& manager, std::string_view session_id) {
  auto image = TRY(manager.sessions().with(
      session_id, kExpiredText, [](EraserImageSession& s) -> Result<imaging::RgbaImage> { return s.current; }));
  return imaging::encode_png_bytes(image);
}

}  // namespace velmora::eraser
