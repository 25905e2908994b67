/*
 * Thin command bodies that hand the request to the stitch tool and pass its result or its error
 * back to the caller.
 */
#include "stitch/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "app/shell_commands.h"
#include "stitch/stitch.h"

namespace velmora::stitch::commands {

Result<StitchResult> stitch_images(Call&, const StitchImagesArgs& args) { return stitch_to_file(args.request); }

Result<StitchClipboardResult> stitch_copy_clipboard(Call& call, const StitchClipboardArgs& args) {
  auto cache = call.app().dirs().cache_dir();
  // The directory is settled before the render, so a failure here costs no decoding.
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  const auto render = TRY(render_for_clipboard(args.request));
  TRY(shell::copy_picture(call.app(), *cache / kClipboardDirName, "cannot create stitch clipboard cache directory",
                          clipboard_file_name, render.png));
  // The PNG bytes stay behind; the answer carries sizes, slot count and time.
  return render.result;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(stitch_images)
VELMORA_BIND_COMMAND(stitch_copy_clipboard)

}  // namespace velmora::stitch::commands
