#pragma once
// What the model commands do to the models directory besides downloading: open it in the file
// manager, and delete a model, after which every tool drops what it cached from model files.

#include <string>
#include <string_view>

#include "core/app_dirs.h"
#include "core/result.h"
#include "models/installed.h"
#include "models/manager.h"
#include "models/model_caches.h"

namespace velmora::models {

// Creates the directory and opens it with `xdg-open`; answers its path as text.
// "cannot create models directory: {}", "cannot open Finder: {}", "Finder could not open {}".
Result<std::string> open_models_dir(const AppDirs& dirs);

// Removes the model file, then its partial download, and answers the status afterwards; then every
// registered model cache drops what it built, in registration order.
// "Cannot delete model while it is downloading" (nothing touched), "failed to delete model file: {}".
Result<ModelStatus> delete_model(const AppDirs& dirs, const ModelManager& manager, const ModelCacheRegistry& caches,
                                 std::string_view model_id);

}  // namespace velmora::models
