#pragma once
// The background-removal model as the tools that use it optionally find it.

#include "core/app_dirs.h"
#include "models/installed.h"

namespace velmora::removebg {

// The installed background-removal model and the compiled-model cache folder, each none when it
// cannot be had. Never fails, creates nothing.
models::OptionalModelPaths resolve_optional_birefnet_paths(const AppDirs& dirs);

}  // namespace velmora::removebg
