/*
 * Carries out the shell's own commands in two layers. The functions in the shell namespace do the
 * work through system calls, the window host or xdg-open; the thin bodies in the commands
 * namespace unpack the arguments and call them. Actions without a result answer null on success,
 * and errors travel back as text. Opening an address and revealing an item both run xdg-open and
 * treat a failed start and an unsuccessful run as separate errors.
 */
#include "app/shell_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/app.h"
#include "app/command_table.h"
#include "app/theme.h"
#include "app_identity.h"
#include "core/preview_store.h"
#include "core/text.h"
#include "platform/process.h"

#ifndef VELMORA_WEBVIEW_VERSION
// Stands in when the build defines no version.
#define VELMORA_WEBVIEW_VERSION "unknown"
#endif

namespace velmora::shell {

namespace {

// Settled at compile time from the compiler's target macros, so it names the architecture of the
// build.
constexpr const char* build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#else
  return "unknown";
#endif
}

}  // namespace

// Works on the text alone and never touches the disk. For "/a/b/./" the loop drops the slash, then
// "/.", then stops at "/a/b", which gives "b".
std::optional<std::string> last_component(std::string_view path) {
  // Trailing separators and "." components do not count.
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
      continue;
    }
    break;
  }
  // "/." has been cut down to an empty path by now, so it counts as having no name, like "/".
  if (path.empty() || path == "/" || path == ".") return std::nullopt;
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return std::string(name);
}

AppInfo app_info() { return {VELMORA_APP_NAME, VELMORA_APP_VERSION, "linux", build_arch(), VELMORA_WEBVIEW_VERSION}; }

Result<FileMeta> file_meta(std::string_view path) {
  struct stat st {};
  // stat follows symbolic links, so size and time are the target's while the name comes from the
  // path as given.
  if (::stat(std::string(path).c_str(), &st) != 0) return fail(std::strerror(errno));
  auto name = last_component(path);
  // Reached for paths that exist but have no name of their own, such as "/" or "..".
  if (!name) return fail("Invalid file path: {}", path);
  FileMeta meta{text::to_valid_utf8(*name), static_cast<std::uint64_t>(st.st_size), std::nullopt};
  // None before 1970.
  if (st.st_mtim.tv_sec >= 0) {
    // Whole milliseconds, rounded down: 12 s and 345,678,901 ns give 12,000 + 345 = 12,345.
    meta.modified_ms = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000 +
                       static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
  }
  return meta;
}

namespace {

// Covers the C0 controls, DEL and the C1 controls.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

}  // namespace

Result<std::string> checked_external_url(std::string_view address) {
  const std::string_view url = text::trim_unicode(address);
  if (!url.starts_with("https://") && !url.starts_with("http://") && !url.starts_with("mailto:"))
    return fail("only http://, https://, and mailto: URLs are allowed");
  for (std::size_t pos = 0; pos < url.size();) {
    // next_code_point moves pos forward, which is why the loop header has no step.
    const char32_t c = text::next_code_point(url, pos);
    if (is_control(c) || text::is_unicode_whitespace(c))
      return fail("URL contains invalid whitespace or control characters");
  }
  return std::string(url);
}

Status open_url(std::string_view address) {
  const std::string url = TRY(checked_external_url(address));
  // The address is one argument of its own, after the scheme check: it can never read as an option.
  auto run = platform::run_program({"xdg-open", url}, {.capture_output = false, .stdin_text = std::nullopt});
  if (!run) return fail("cannot open URL: {}", run.error());
  if (!run->succeeded()) return fail("failed to open URL: {}", url);
  return {};
}

Status reveal_in_file_manager(App& app, std::string_view path) {
  std::error_code ec;
  const std::filesystem::path item(path);
  // symlink_status looks at the link itself, so a dangling link can still be revealed.
  if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(item, ec)))
    return fail("Finder could not reveal {}", path);
  std::filesystem::path absolute = std::filesystem::absolute(item, ec);
  if (ec) return fail("Finder could not reveal {}", path);
  // Resolves "." and ".." in the text alone: "/a/b/../c" becomes "/a/c".
  absolute = absolute.lexically_normal();
  // A false answer from the host is not an error; it leads to the xdg-open route below.
  if (app.windows() && app.windows()->show_in_file_manager(absolute.string())) return {};
  // Without a file manager that selects items, open the folder that holds it.
  std::filesystem::path folder = absolute.has_relative_path() ? absolute.parent_path() : absolute;
  if (folder.empty()) folder = "/";
  auto run =
      platform::run_program({"xdg-open", folder.string()}, {.capture_output = false, .stdin_text = std::nullopt});
  if (!run) return fail("cannot open Finder: {}", run.error());
  if (!run->succeeded()) return fail("Finder could not reveal {}", path);
  return {};
}

Status copy_image(App& app, const std::string& path) {
  if (!app.windows()) return fail("cannot copy image: no display is available");
  return app.windows()->copy_image_to_clipboard(path);
}

Status copy_picture(App& app, const std::filesystem::path& dir, std::string_view dir_error,
                    const std::function<std::string()>& next_name, std::span<const std::uint8_t> png,
                    std::string_view write_error) {
  std::error_code ec;
  // Creates only the parents; dir itself is left to ensure_private_dir.
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (ec) return fail("{}: {}", dir_error, ec.message());
  if (auto made = ensure_private_dir(dir); !made) return fail("{}: {}", dir_error, made.error());
  const auto path = PreviewStore::create_file(dir, next_name, png);
  if (!path) return fail("{}: {}", write_error, path.error());
  // The result is kept until the file is gone, and a failed removal does not change it.
  const Status copied = copy_image(app, path->string());
  // The file only carries the picture to the clipboard; it goes whether or not the copy worked.
  std::filesystem::remove(*path, ec);
  return copied;
}

}  // namespace velmora::shell

namespace velmora::commands {

Result<shell::AppInfo> app_info(Call&, const NoArgs&) { return shell::app_info(); }

Result<shell::FileMeta> file_meta(Call&, const PathArgs& args) { return shell::file_meta(args.path); }

Result<std::nullptr_t> copy_image(Call& call, const PathArgs& args) {
  // TRY returns early with the error, so null is answered only after a successful copy.
  TRY(shell::copy_image(call.app(), args.path));
  return nullptr;
}

Result<std::nullptr_t> reveal_in_finder(Call& call, const PathArgs& args) {
  TRY(shell::reveal_in_file_manager(call.app(), args.path));
  return nullptr;
}

Result<std::nullptr_t> open_external_url(Call&, const UrlArgs& args) {
  TRY(shell::open_url(args.url));
  return nullptr;
}

Result<std::nullptr_t> set_window_theme(Call& call, const ThemeArgs& args) {
  // Runs before a window is looked for, so it happens even when there is none to restyle. The word
  // it returns, not the raw argument, is applied.
  const std::string word = save_window_theme(call.app(), args.theme);
  Window* window = call.window();
  // A call that came without a window falls back to the main one.
  if (!window && call.app().windows()) window = call.app().windows()->window("main");
  if (window) apply_window_theme(*window, word);
  return nullptr;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(app_info)
VELMORA_BIND_COMMAND(file_meta)
VELMORA_BIND_COMMAND(copy_image)
VELMORA_BIND_COMMAND(reveal_in_finder)
VELMORA_BIND_COMMAND(open_external_url)
VELMORA_BIND_COMMAND(set_window_theme)

}  // namespace velmora::commands
