/*
 * Connects dispatcher calls to the cutout operations. A handler first turns model ids into file
 * paths, and TRY hands the first failure straight back, so no operation starts without the models
 * it names. Loading needs the encoder, hover and predict the decoder, and refine, export and copy
 * both the decoder and the matting model. Image sessions belong to the manager fetched from the
 * app; nothing is kept here between calls.
 */
#include "cutout/commands.h"

#include <system_error>

#include "app/app.h"
#include "app/command_table.h"
#include "app/shell_commands.h"
#include "cutout/decoder.h"
#include "cutout/encoder.h"
#include "cutout/fast_mask.h"
#include "cutout/manager.h"
#include "cutout/matte.h"
#include "cutout/output.h"
#include "models/installed.h"

namespace velmora::cutout::commands {
namespace {

CutoutManager& manager_of(Call& call) { return call.app().manager<CutoutManager>(); }

Result<std::filesystem::path> model(Call& call, std::string_view id) {
  return models::resolve_installed_model_path(call.app().dirs(), id);
}

// Only builds the path and creates nothing on disk. Refine and copy both use this folder.
Result<std::filesystem::path> preview_dir(Call& call) {
  auto cache = call.app().dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  return *cache / "cutout-preview";
}

// The decoder before the matting model, whatever the request asks of the edges.
struct Models {
  // Models is filled by position and both fields are paths, so swapping them would still compile
  // and load each model in the other's place.
  std::filesystem::path decoder, matte;
};
// Stops at the first model that does not resolve, so when neither does, the caller gets the
// decoder's error.
Result<Models> decoder_and_matte(Call& call) {
  auto decoder = TRY(model(call, kDecoderModelId));
  auto matte = TRY(model(call, kMatteModelId));
  return Models{std::move(decoder), std::move(matte)};
}

}  // namespace

// Only the encoder is resolved here. An absent decoder first shows when a later command asks for
// it.
Result<CutoutLoadResult> cutout_load_image(Call& call, const LoadArgs& args) {
  const auto encoder = TRY(model(call, kEncoderModelId));
  return load_image_session(manager_of(call), encoder, models::resolve_coreml_cache_dir(call.app().dirs()), args.path,
                            call.task_id());
}

Result<CutoutMaskResult> cutout_hover_preview(Call& call, const HoverArgs& args) {
  const auto decoder = TRY(model(call, kDecoderModelId));
  return hover_preview(manager_of(call), decoder, args.request);
}

Result<CutoutMaskResult> cutout_predict_mask(Call& call, const PredictArgs& args) {
  const auto decoder = TRY(model(call, kDecoderModelId));
  return predict_fast_mask(manager_of(call), decoder, args.request);
}

Result<CutoutRefineResult> cutout_refine_matte(Call& call, const RefineArgs& args) {
  const auto m = TRY(decoder_and_matte(call));
  const auto dir = TRY(preview_dir(call));
  return refine_matte_preview(manager_of(call), m.decoder, m.matte, dir,
                              models::resolve_coreml_cache_dir(call.app().dirs()), args.request);
}

Result<CutoutExportResult> cutout_export(Call& call, const ExportArgs& args) {
  const auto m = TRY(decoder_and_matte(call));
  return export_cutout(manager_of(call), m.decoder, m.matte, models::resolve_coreml_cache_dir(call.app().dirs()),
                       args.request);
}

Result<std::nullptr_t> cutout_copy(Call& call, const ExportArgs& args) {
  const auto m = TRY(decoder_and_matte(call));
  // Resolved before rendering, so an unknown cache folder ends the command before any work on the
  // picture.
  const auto dir = TRY(preview_dir(call));
  auto& manager = manager_of(call);
  const auto png = TRY(render_cutout_for_clipboard(manager, m.decoder, m.matte,
                                                   models::resolve_coreml_cache_dir(call.app().dirs()), args.request));
  // The file name is passed as a callback that refers to the manager, so it is worked out when the
  // copy asks for it.
  TRY(shell::copy_picture(
      call.app(), dir, "cannot create cutout clipboard directory", [&manager] { return clipboard_file_name(manager); },
      png));
  return nullptr;
}

// A request without an id is passed on as it is; what that closes is the manager's decision.
Result<std::nullptr_t> cutout_close_session(Call& call, const CloseArgs& args) {
  manager_of(call).close_session(args.session_id);
  return nullptr;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(cutout_load_image)
VELMORA_BIND_COMMAND(cutout_hover_preview)
VELMORA_BIND_COMMAND(cutout_predict_mask)
VELMORA_BIND_COMMAND(cutout_refine_matte)
VELMORA_BIND_COMMAND(cutout_export)
VELMORA_BIND_COMMAND(cutout_copy)
VELMORA_BIND_COMMAND(cutout_close_session)

}  // namespace velmora::cutout::commands
