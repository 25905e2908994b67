#pragma once
// The shell's own commands: application identity, file metadata, and the desktop helpers
// (reveal in the file manager, open an address, copy an image, window theme).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/call.h"
#include "core/json_null.h"
#include "core/json_write.h"

namespace velmora {
class App;
}

namespace velmora::shell {

// What app_info answers: the application and the platform it truly runs on.
struct AppInfo {
  std::string name;
  std::string version;
  std::string os;
  std::string arch;
  std::string webkitgtk_version;
};

// What file_meta answers.
struct FileMeta {
  std::string name;
  std::uint64_t size_bytes = 0;
  std::optional<std::uint64_t> modified_ms;
};

// The path's last component, as a path library names it: none for "/", "", or a path ending in "..".
std::optional<std::string> last_component(std::string_view path);

Result<FileMeta> file_meta(std::string_view path);
AppInfo app_info();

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

// Copies a rendered picture (PNG bytes) through a file of ours: created exclusively in `dir`
// (made private when missing; `dir_error` opens the text when it cannot be) under the name
// `next_name()` answers (`write_error` opens the text when it cannot be written), copied as
// above, and removed again whether or not the copy worked.
Status copy_picture(App& app, const std::filesystem::path& dir, std::string_view dir_error,
                    const std::function<std::string()>& next_name, std::span<const std::uint8_t> png,
                    std::string_view write_error = "cannot write clipboard PNG");

}  // namespace velmora::shell

namespace velmora::commands {

struct PathArgs {
  PathString path;
};
struct UrlArgs {
  std::string url;
};
struct ThemeArgs {
  std::string theme;
};

Result<shell::AppInfo> app_info(Call& call, const NoArgs& args);
Result<shell::FileMeta> file_meta(Call& call, const PathArgs& args);
Result<std::nullptr_t> copy_image(Call& call, const PathArgs& args);
Result<std::nullptr_t> reveal_in_finder(Call& call, const PathArgs& args);
Result<std::nullptr_t> open_external_url(Call& call, const UrlArgs& args);
Result<std::nullptr_t> set_window_theme(Call& call, const ThemeArgs& args);

}  // namespace velmora::commands

namespace velmora::json {
template <>
struct Record<shell::AppInfo> {
  using A = shell::AppInfo;
  static constexpr auto fields = std::tuple{field("name", &A::name), field("version", &A::version), field("os", &A::os),
                                            field("arch", &A::arch), field("webkitgtkVersion", &A::webkitgtk_version)};
};
template <>
struct Record<shell::FileMeta> {
  using F = shell::FileMeta;
  static constexpr auto fields =
      std::tuple{field("name", &F::name), field("sizeBytes", &F::size_bytes), field("modifiedMs", &F::modified_ms)};
};
template <>
struct Record<commands::PathArgs> {
  static constexpr std::string_view expecting = "struct PathArgs";
  static constexpr auto fields = std::tuple{req("path", &commands::PathArgs::path)};
};
template <>
struct Record<commands::UrlArgs> {
  static constexpr std::string_view expecting = "struct UrlArgs";
  static constexpr auto fields = std::tuple{req("url", &commands::UrlArgs::url)};
};
template <>
struct Record<commands::ThemeArgs> {
  static constexpr std::string_view expecting = "struct ThemeArgs";
  static constexpr auto fields = std::tuple{req("theme", &commands::ThemeArgs::theme)};
};
}  // namespace velmora::json
