/*
 * Binds the image probing and thumbnail commands to the imaging code, passing its errors on as the
 * command's error.
 */
#include "app/imaging_commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "core/text.h"
#include "imaging/probe.h"
#include "imaging/thumbnail.h"

namespace velmora::commands {

Result<std::vector<imaging::ImageProbe>> probe_images(Call&, const ProbeArgs& args) {
  return imaging::probe_image_files({args.paths.begin(), args.paths.end()});
}

Result<std::string> get_thumbnail(Call& call, const ThumbnailArgs& args) {
  auto cache = call.app().dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  const auto shown =
      TRY(imaging::imageio::generate_thumbnail(args.path, *cache / imaging::kThumbnailDirName, args.max_edge));
  // A Linux path may hold any bytes, while the answer becomes JSON text and so must be valid
  // UTF-8.
  return text::to_valid_utf8(shown.native());
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(probe_images)
VELMORA_BIND_COMMAND(get_thumbnail)

}  // namespace velmora::commands
