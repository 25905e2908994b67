#include "eraser/commands.h"

#include <fmt/format.h>

#include "app/app.h"
#include "app/command_table.h"
#include "app/shell_commands.h"
#include "eraser/eraser.h"
#include "eraser/manager.h"
#include "eraser/preview.h"
#include "models/installed.h"

namespace velmora::eraser::commands {
namespace {

Result<std::filesystem::path> preview_dir(const App& app) {
  auto cache = app.dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  return *cache / kPreviewDirName;
}

EraserManager& manager_of(Call& call) { return call.app().manager<EraserManager>(); }

}  // namespace

Result<EraserLoadResult> eraser_load_image(Call& call, const LoadArgs& args) {
  return load_image_session(manager_of(call), args.path, call.task_id());
}

Result<EraserApplyResult> eraser_apply(Call& call, const ApplyArgs& args) {
  // The model is checked first, so a missing model is reported even for a stale session.
  const auto model = TRY(models::resolve_installed_model_path(call.app().dirs(), kModelId));
  const auto dir = TRY(preview_dir(call.app()));
  return apply_erase(manager_of(call), model, dir, args.request);
}

Result<EraserApplyResult> eraser_undo(Call& call, const SessionArgs& args) {
  const auto dir = TRY(preview_dir(call.app()));
  return undo_step(manager_of(call), dir, args.session_id);
}

Result<EraserApplyResult> eraser_redo(Call& call, const SessionArgs& args) {
  const auto dir = TRY(preview_dir(call.app()));
  return redo_step(manager_of(call), dir, args.session_id);
}

Result<EraserApplyResult> eraser_reset(Call& call, const SessionArgs& args) {
  return reset_session(manager_of(call), args.session_id);
}

Result<EraserExportResult> eraser_export(Call& call, const ExportArgs& args) {
  return export_image(manager_of(call), args.request);
}

Result<std::nullptr_t> eraser_copy(Call& call, const SessionArgs& args) {
  const auto dir = TRY(preview_dir(call.app()));
  const auto png = TRY(render_for_clipboard(manager_of(call), args.session_id));
  // "clipboard-{id}.png", numbered on when a file of that name was left behind.
  unsigned attempt = 0;
  const auto next_name = [&] {
    return ++attempt == 1 ? fmt::format("clipboard-{}.png", args.session_id)
                          : fmt::format("clipboard-{}-{}.png", args.session_id, attempt);
  };
  // Made here so its failure names the folder once, with the system's own text.
  TRY(make_preview_dir(dir));
  TRY(shell::copy_picture(call.app(), dir, "cannot create preview dir", next_name, png));
  return nullptr;
}

Result<std::nullptr_t> eraser_close_session(Call& call, const CloseArgs& args) {
  manager_of(call).close_session(args.session_id ? std::optional<std::string_view>(*args.session_id) : std::nullopt);
  return nullptr;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(eraser_load_image)
VELMORA_BIND_COMMAND(eraser_apply)
VELMORA_BIND_COMMAND(eraser_undo)
VELMORA_BIND_COMMAND(eraser_redo)
VELMORA_BIND_COMMAND(eraser_reset)
VELMORA_BIND_COMMAND(eraser_export)
VELMORA_BIND_COMMAND(eraser_copy)
VELMORA_BIND_COMMAND(eraser_close_session)

}  // namespace velmora::eraser::commands
