#include "gif/commands.h"

#include "app/app.h"
#include "gif/parse.h"

namespace velmora::gif::commands {

Result<OJson> gif_probe(Call&, const GifProbeArgs& args) { return json::write(TRY(probe_gif_file(args.path))); }

Result<OJson> gif_preview(Call& call) { return unavailable(call); }

Result<OJson> gif_export(Call& call) { return unavailable(call); }

Result<OJson> gif_split_frames(Call& call) { return unavailable(call); }

Result<OJson> cancel_gif(Call& call) { return unavailable(call); }

Result<OJson> gif_clear_preview(Call& call) { return unavailable(call); }

}  // namespace velmora::gif::commands
