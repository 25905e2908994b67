/*
 * Turns the compiled-in catalog document into model entries and finds one by id. Each lookup
 * parses afresh and applies the server override, so a changed environment variable takes effect on
 * the next call.
 */
#include "models/catalog.h"

#include <cstdlib>

#include "embedded/models_catalog.h"

namespace velmora::models {

namespace {

std::optional<std::string> base_url_override() {
  // Unset and empty both mean no override.
  const char* value = std::getenv(kModelsUrlVariable);
  if (!value || !*value) return std::nullopt;
  std::string base(value);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

Result<ModelManifest> parse_manifest(std::string_view document, std::optional<std::string> base_url) {
  auto read = [&]() -> Result<ModelManifest> {
    Json parsed = TRY(json::parse_document(document));
    return json::read<ModelManifest>(parsed);
  }();
  if (!read) return fail("invalid models.json: {}", read.error());
  if (base_url) {
    // Replaces the whole address, path included; the trailing slashes were cut earlier so the join
    // does not double them.
    for (auto& spec : read->models) spec.url = *base_url + "/models/" + spec.file_name;
  }
  return read;
}

Result<ModelManifest> load_manifest() { return parse_manifest(embedded::models_catalog(), base_url_override()); }

Result<ModelSpec> find_spec(std::string_view model_id) {
  auto manifest = TRY(load_manifest());
  // Moving the entry out is fine, as this manifest belongs to the call.
  for (auto& spec : manifest.models)
    if (spec.id == model_id) return std::move(spec);
  return fail("Unknown model id: {}", model_id);
}

}  // namespace velmora::models
