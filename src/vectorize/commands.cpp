/*
 * Passes command arguments on to the vectorize tool and hands back its answers. Preview, copy and
 * clear work on the app's VectorizeManager, which holds the current preview between calls; export
 * uses neither the call nor the manager, so it leaves that preview alone.
 */
#include "vectorize/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "app/window.h"
#include "vectorize/vectorize.h"

namespace velmora::vectorize::commands {

Result<VectorizePreviewResult> vectorize_preview(Call& call, const PreviewArgs& args) {
  auto cache = call.app().dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  auto& manager = call.app().manager<VectorizeManager>();
  return preview_file(manager, *cache / "vectorize-preview", args.request);
}

Result<VectorizeExportResult> vectorize_export(Call&, const ExportArgs& args) { return export_file(args.request); }

Result<std::nullptr_t> vectorize_copy_svg(Call& call, const CopyArgs& args) {
  App& app = call.app();
  // copy_svg_code hands the text to this callback, so the window system is touched only here. The
  // lambda borrows app by reference and must not outlive this call.
  TRY(copy_svg_code(app.manager<VectorizeManager>(), args.request, [&app](const std::string& text) -> Status {
    // Without a desktop session there is no clipboard to launch.
    if (!app.windows()) return fail("cannot launch pbcopy: no display is available");
    return app.windows()->copy_text_to_clipboard(text);
  }));
  return nullptr;
}

Result<std::nullptr_t> vectorize_clear_preview(Call& call, const NoArgs&) {
  call.app().manager<VectorizeManager>().clear_preview();
  return nullptr;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(vectorize_preview)
VELMORA_BIND_COMMAND(vectorize_export)
VELMORA_BIND_COMMAND(vectorize_copy_svg)
VELMORA_BIND_COMMAND(vectorize_clear_preview)

}  // namespace velmora::vectorize::commands
