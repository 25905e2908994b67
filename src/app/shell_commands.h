#pragma once
// The shell's own commands: application identity, file metadata, and the desktop helpers
// (reveal, open an address, copy an image, window theme).

#include <filesystem>
#include <optional>
#include <string>

#include "app/call.h"

namespace velmora::shell {

// The path's last component, as a path library names it: none for "/", "", or a path ending in "..".
std::optional<std::string> last_component(std::string_view path);

Result<OJson> file_meta(std::string_view path);
OJson app_info();

}  // namespace velmora::shell

namespace velmora::shell::commands {

Result<OJson> app_info(Call& call);
Result<OJson> file_meta(Call& call);
Result<OJson> copy_image(Call& call);
Result<OJson> reveal_in_finder(Call& call);
Result<OJson> open_external_url(Call& call);
Result<OJson> set_window_theme(Call& call);

}  // namespace velmora::shell::commands
