/*
 * Looks up the default model id, so a request's own model_id plays no part.
 */
#include "removebg/model.h"

#include "removebg/request.h"

namespace velmora::removebg {

models::OptionalModelPaths resolve_optional_birefnet_paths(const AppDirs& dirs) {
  return models::resolve_optional_model_paths(dirs, kDefaultModelId);
}

}  // namespace velmora::removebg
