/*
 * Turns a selection into PNG, JPEG or WebP bytes for the preview, the export and the clipboard.
 * Each route asks render_selection for the source picture and a mask, joins the two in
 * compose_cutout and encodes the result. The preview also crops to the view, writes a private file
 * and hands that file to the session. Export and clipboard share render_cutout, which works at
 * scale 1 without a view. The preview takes its generation number before rendering and compares it
 * afterwards, so that order must stay.
 */
#include "cutout/output.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "core/paths.h"
#include "core/preview_store.h"
#include "cutout/compose.h"
#include "cutout/selection.h"
#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "models/installed.h"

namespace velmora::cutout {
namespace {

// The preview folder is the user's alone (0700) and its files 0600, created afresh and never
// through a link: a preview shows the user's picture, and the cache may be shared.
Status create_private_dir(const std::filesystem::path& dir, std::string_view text) {
  // Parents are made with ordinary permissions; just the last folder goes through
  // ensure_private_dir, so shared cache folders above it are not tightened.
  std::error_code ec;
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (ec) return fail("{}: {}", text, ec.message());
  if (auto made = ensure_private_dir(dir); !made) return fail("{}: {}", text, made.error());
  return {};
}

// "{session id}-{n}.png" with the next number of the manager's counter; a name an earlier run
// left behind is passed over for the next number.
Result<std::filesystem::path> write_preview_png(CutoutManager& manager, const std::filesystem::path& dir,
                                                const std::string& session_id, const imaging::Bytes& png) {
  // The name comes from a callback because it may be needed more than once: each call draws a
  // fresh number, so a retry never offers the same name.
  auto file = PreviewStore::create_file(
      dir, [&] { return fmt::format("{}-{}.png", session_id, manager.next_number()); }, png);
  if (!file) return fail("cannot create cutout preview file: {}", file.error());
  return file;
}

// For paths that already report another failure: an error from the removal would hide the one the
// caller needs.
void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

Result<CutoutRefineResult> refine_matte_preview(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                                const std::filesystem::path& matte_model,
                                                const std::filesystem::path& preview_dir, const OptionalDir&,
                                                const CutoutRefineRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  // Must come before the render. A newer request that calls begin_refine meanwhile moves the
  // manager's number on, and the comparison below then drops this result.
  const std::uint64_t generation = manager.begin_refine();
  const SelectionParams params{request.session_id, request.regions,      request.invert,
                               request.strokes,    request.refine_edges, request.edge_width,
                               request.view_rect,  request.render_scale, generation};
  auto render = TRY(render_selection(manager, decoder_model, matte_model, params));
  CutoutRefineResult out;
  out.used_matting = render.used_matting;
  out.matte_provider = render.matte_provider;
  // No mask means nothing is selected. For a preview that is a normal answer: has_selection stays
  // false, no file is written, and the matting fields set above are still returned.
  if (!render.mask) {
    out.elapsed_ms = imaging::elapsed_ms_since(start);
    return out;
  }
  // Checked after the slow render and before composing, so an outdated request spends no more time
  // and leaves no file.
  if (manager.refine_generation() != generation) return fail("cutout refine superseded");
  auto picture = compose_cutout(*render.source, *render.mask, request.decontaminate);
  const auto& g = render.geometry;
  // Cropping follows composition because source and mask must still match pixel for pixel there.
  // The rectangle is view_in_output, measured in the rendered picture's pixels, not g.view.
  if (g.cropped)
    picture =
        crop_rgba(picture, g.view_in_output.x, g.view_in_output.y, g.view_in_output.width, g.view_in_output.height);
  // Encoded in memory before the disk is touched, so a failed encoding leaves neither a folder nor
  // an empty file.
  auto png = imaging::encode_png_bytes(picture);
  if (!png) return fail("preview PNG encode failed: {}", png.error());
  TRY(create_private_dir(preview_dir, "cannot create cutout preview directory"));
  const auto file = TRY(write_preview_png(manager, preview_dir, request.session_id, *png));
  // The session receives an OwnedFile keyed by its path and from then on answers for the file. The
  // callback's result tells whether the session was still there to take it.
  const bool kept =
      manager.if_still_open(request.session_id, [&](ImageSessionState& s) { s.previews.put(file, OwnedFile(file)); });
  // A preview finished after its session was replaced belongs to no session that would delete it.
  if (!kept) {
    remove_quietly(file);
    return fail("cutout session not found or expired");
  }
  out.preview_path = models::path_text(file);
  out.width = picture.width, out.height = picture.height;
  // An absent rect tells the client that the picture covers the whole image. Width and height
  // above are those of the cropped picture.
  if (!g.whole_image) out.rect = g.view;
  out.has_selection = true;
  out.elapsed_ms = imaging::elapsed_ms_since(start);
  return out;
}

Result<RenderedCutout> render_cutout(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                     const std::filesystem::path& matte_model, const CutoutExportRequest& request) {
  // The three last values mean no view, full scale and no generation, so an export is not tied to
  // the preview's numbering.
  const SelectionParams params{request.session_id,   request.regions,    request.invert, request.strokes,
                               request.refine_edges, request.edge_width, std::nullopt,   1.0f,
                               std::nullopt};
  auto render = TRY(render_selection(manager, decoder_model, matte_model, params));
  // Unlike the preview, an export with nothing selected is an error, since there is no picture to
  // write.
  if (!render.mask) return fail("nothing is selected to export");
  const std::uint32_t w = render.source->width, h = render.source->height;
  // Tested before composing and encoding, so a size the format cannot hold fails early.
  TRY(imaging::validate_format_dimensions(request.format, w, h));
  auto picture = compose_cutout(*render.source, *render.mask, request.decontaminate);
  // A colour given (not blank) fills the transparency of every format, not only JPEG's.
  const auto& text = request.background;
  // Blank text counts as no colour: "  " gives false, and nullopt is passed on below instead of
  // text that would have to parse as a colour.
  const bool filled = text && text->find_first_not_of(" \t\r\n\f\v") != std::string::npos;
  const auto output = TRY(imaging::make_output_record(request.format, request.quality, filled ? text : std::nullopt,
                                                      imaging::BackgroundRule::GivenMustParse));
  RenderedCutout out{{}, w, h};
  // Flattening happens just when a colour was given. Otherwise the picture goes to the encoder
  // with its alpha, and the output record decides how a format without transparency is treated.
  out.bytes = TRY(filled ? imaging::reencode(output, imaging::flatten_alpha_onto(picture, output.background))
                         : imaging::reencode(output, picture))
                  .bytes;
  return out;
}

Result<CutoutExportResult> export_cutout(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                         const std::filesystem::path& matte_model, const OptionalDir&,
                                         const CutoutExportRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  // The path is returned by value, so it remains usable after with_session has finished with the
  // session.
  const auto source_path =
      TRY(manager.with_session(request.session_id, [](ImageSessionState& s) -> Result<std::string> { return s.path; }));
  // Settled before rendering: a target that is refused costs no model run.
  const auto target =
      TRY(imaging::output_target(resolve_path(source_path), resolve_path(request.output), request.overwrite));
  const auto rendered = TRY(render_cutout(manager, decoder_model, matte_model, request));
  const auto written = TRY(imaging::write_output_file(target, rendered.bytes));
  CutoutExportResult out;
  out.output = models::path_text(written);
  out.width = rendered.width, out.height = rendered.height;
  out.bytes_out = rendered.bytes.size();
  out.format = request.format;
  out.elapsed_ms = imaging::elapsed_ms_since(start);
  return out;
}

Result<imaging::Bytes> render_cutout_for_clipboard(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                                   const std::filesystem::path& matte_model, const OptionalDir&,
                                                   const CutoutExportRequest& request) {
  // Works on a copy with just the format replaced, so a background colour in the request still
  // fills the clipboard picture. The output path and overwrite flag play no part in render_cutout.
  CutoutExportRequest png = request;
  png.format = imaging::OutputFormat::Png;
  auto rendered = TRY(render_cutout(manager, decoder_model, matte_model, png));
  // A member of a local is not moved implicitly on return; without std::move the whole byte buffer
  // would be copied.
  return std::move(rendered.bytes);
}

std::string clipboard_file_name(CutoutManager& manager) {
  return fmt::format("clipboard-{}.png", manager.next_number());
}

}  // namespace velmora::cutout
