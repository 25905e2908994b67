#include "app/imaging_commands.h"

#include "app/app.h"
#include "core/text.h"
#include "imaging/probe.h"
#include "imaging/thumbnail.h"

namespace velmora::commands {

Result<OJson> probe_images(Call& call) {
  const auto paths = TRY(call.arg<std::vector<std::string>>("paths"));
  return json::write(imaging::probe_image_files(paths));
}

Result<OJson> get_thumbnail(Call& call) {
  const auto path = TRY(call.arg<std::string>("path"));
  const auto max_edge = TRY(call.optional_arg<std::uint32_t>("maxEdge")).value_or(imaging::kThumbnailDefaultEdge);
  auto cache = call.app().dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  const auto shown = TRY(imaging::imageio::generate_thumbnail(path, *cache / imaging::kThumbnailDirName, max_edge));
  return OJson(text::to_valid_utf8(shown.native()));
}

}  // namespace velmora::commands
