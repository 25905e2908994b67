#include "app/shell_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/app.h"
#include "core/text.h"

#ifndef VELMORA_WEBVIEW_VERSION
#define VELMORA_WEBVIEW_VERSION "unknown"
#endif

namespace velmora::shell {

namespace {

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
  if (path.empty() || path == "/" || path == ".") return std::nullopt;
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return std::string(name);
}

OJson app_info() {
  OJson info;
  info["name"] = "Velmora";
  info["version"] = "1.0.5";
  info["os"] = "linux";
  info["arch"] = build_arch();
  info["webkitgtkVersion"] = VELMORA_WEBVIEW_VERSION;
  return info;
}

Result<OJson> file_meta(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return fail(std::strerror(errno));
  auto name = last_component(path);
  if (!name) return fail("Invalid file path: {}", path);
  OJson meta;
  meta["name"] = text::to_valid_utf8(*name);
  meta["sizeBytes"] = static_cast<std::uint64_t>(st.st_size);
  if (st.st_mtim.tv_sec >= 0) {
    meta["modifiedMs"] = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000 +
                         static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
  } else {
    meta["modifiedMs"] = nullptr;  // before 1970
  }
  return meta;
}

}  // namespace velmora::shell

namespace velmora::shell::commands {

Result<OJson> app_info(Call&) { return shell::app_info(); }

Result<OJson> file_meta(Call& call) {
  auto path = TRY(call.arg<std::string>("path"));
  return shell::file_meta(path);
}

Result<OJson> copy_image(Call& call) { return unavailable(call); }
Result<OJson> reveal_in_finder(Call& call) { return unavailable(call); }
Result<OJson> open_external_url(Call& call) { return unavailable(call); }
Result<OJson> set_window_theme(Call& call) { return unavailable(call); }

}  // namespace velmora::shell::commands
