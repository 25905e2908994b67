#include "stitch/commands.h"

#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "app/shell_commands.h"
#include "stitch/stitch.h"

namespace velmora::stitch::commands {

Result<OJson> stitch_images(Call&, const StitchImagesArgs& args) {
  return json::write(TRY(stitch_to_file(args.request)));
}

Result<OJson> stitch_copy_clipboard(Call& call, const StitchClipboardArgs& args) {
  auto cache = call.app().dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  const auto render = TRY(render_for_clipboard(*cache / kClipboardDirName, args.request));
  const Status copied = shell::copy_image(call.app(), render.path.string());
  // The file only carries the picture to the clipboard; it goes whether or not the copy worked.
  std::error_code ignored;
  std::filesystem::remove(render.path, ignored);
  if (!copied) return fail(copied.error());
  return json::write(render.result);
}

}  // namespace velmora::stitch::commands
