#pragma once
// The shell's own commands: application identity, file metadata, and the desktop helpers
// (reveal in the file manager, open an address, copy an image, window theme).

#include <filesystem>
#include <optional>
#include <string>

#include "app/call.h"

namespace velmora {
class App;
}

namespace velmora::shell {

// The path's last component, as a path library names it: none for "/", "", or a path ending in "..".
std::optional<std::string> last_component(std::string_view path);

Result<OJson> file_meta(std::string_view path);
OJson app_info();

// Trims the address and checks it: http://, https:// or mailto:, no white space or control
// characters inside. Answers the address to open.
Result<std::string> checked_external_url(std::string_view address);

// Opens a checked address in the desktop's default application (xdg-open, one argument).
Status open_url(std::string_view address);

// Shows the item in the file manager (its D-Bus interface, else xdg-open on the parent folder).
Status reveal_in_file_manager(App& app, std::string_view path);

// The one clipboard route for images: PNG and JPEG files as image data, any other file as a
// reference to it. Callable from any thread.
Status copy_image(App& app, const std::string& path);

}  // namespace velmora::shell

namespace velmora::commands {

Result<OJson> app_info(Call& call);
Result<OJson> file_meta(Call& call);
Result<OJson> copy_image(Call& call);
Result<OJson> reveal_in_finder(Call& call);
Result<OJson> open_external_url(Call& call);
Result<OJson> set_window_theme(Call& call);

}  // namespace velmora::commands
