#pragma once
// The application configuration: fixed at build time (config/app.json is compiled in) and read
// once at start-up.

#include <cstdint>
#include <string>

#include "core/json_read.h"
#include "core/result.h"

namespace velmora {

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t min_width = 0;
  std::uint32_t min_height = 0;
  bool center = true;
  bool visible = false;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string description;
  WindowConfig main_window;
};

// Builds the configuration from the compiled-in document. Throws on a broken document: start-up
// treats that as a failure of the build itself.
AppContext build_app_context();

// Reads a configuration document (exposed for tests).
Result<AppContext> read_app_context(std::string_view document);

}  // namespace velmora

namespace velmora::json {
template <>
struct Record<WindowConfig> {
  static constexpr std::string_view expecting = "struct WindowConfig";
  static constexpr auto fields = std::tuple{
      req("label", &WindowConfig::label),         req("url", &WindowConfig::url),
      req("title", &WindowConfig::title),         req("width", &WindowConfig::width),
      req("height", &WindowConfig::height),       req("minWidth", &WindowConfig::min_width),
      req("minHeight", &WindowConfig::min_height), opt("center", &WindowConfig::center),
      opt("visible", &WindowConfig::visible)};
};
template <>
struct Record<AppContext> {
  static constexpr std::string_view expecting = "struct AppContext";
  static constexpr auto fields = std::tuple{
      req("productName", &AppContext::product_name), req("version", &AppContext::version),
      req("identifier", &AppContext::identifier),   req("packageName", &AppContext::package_name),
      req("description", &AppContext::description), req("mainWindow", &AppContext::main_window)};
};
}  // namespace velmora::json
