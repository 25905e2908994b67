#pragma once
// The catalog of downloadable models: one JSON document compiled into the executable, parsed anew
// on every lookup. Nothing adds to it or changes it at run time, except that the environment
// variable VELMORA_MODELS_URL moves every download address to another server.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read.h"
#include "core/result.h"

namespace velmora::models {

struct ModelSpec {
  std::string id;
  std::string tool_id;  // "upscale", "remove-bg", "cutout" or "eraser"
  std::optional<std::string> bundle_id;
  std::optional<std::string> bundle_name;
  std::string name;      // display name, also in "AI model '{}' is not downloaded yet"
  std::string file_name;  // a single plain file name inside the models directory
  std::string url;
  std::uint64_t size_bytes = 0;
  std::optional<std::string> sha256;  // absent or blank: not verified
  bool required = false;
  std::optional<std::string> license;
  std::optional<std::string> author;
};

struct ModelManifest {
  std::uint32_t version = 0;
  std::vector<ModelSpec> models;
};

// The environment variable that moves the download server, e.g. to a test server on 127.0.0.1.
inline constexpr const char* kModelsUrlVariable = "VELMORA_MODELS_URL";

// Reads a catalog document: "invalid models.json: {}" with the reader's message. With a base
// address given, every "url" becomes that address followed by "/models/" and the "fileName".
Result<ModelManifest> parse_manifest(std::string_view document, std::optional<std::string> base_url = std::nullopt);

// The compiled-in catalog, with the VELMORA_MODELS_URL override applied when it is set.
Result<ModelManifest> load_manifest();

// The entry whose "id" equals model_id byte for byte: "Unknown model id: {}" otherwise.
Result<ModelSpec> find_spec(std::string_view model_id);

}  // namespace velmora::models

namespace velmora::json {
template <>
struct Record<models::ModelSpec> {
  using S = models::ModelSpec;
  static constexpr std::string_view expecting = "struct ModelSpec";
  static constexpr auto fields = std::tuple{
      req("id", &S::id),           req("toolId", &S::tool_id),       opt("bundleId", &S::bundle_id),
      opt("bundleName", &S::bundle_name), req("name", &S::name),     req("fileName", &S::file_name),
      req("url", &S::url),         req("sizeBytes", &S::size_bytes), opt("sha256", &S::sha256),
      req("required", &S::required), opt("license", &S::license),   opt("author", &S::author)};
};
template <>
struct Record<models::ModelManifest> {
  static constexpr std::string_view expecting = "struct ModelManifest";
  static constexpr auto fields =
      std::tuple{req("version", &models::ModelManifest::version), req("models", &models::ModelManifest::models)};
};
}  // namespace velmora::json
