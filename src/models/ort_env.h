#pragma once
// The one inference environment of the process, named "Velmora", built on first demand and
// shared by every session of every tool. Never replaced or released while the process runs.

#include <onnxruntime_cxx_api.h>

#include "core/result.h"

namespace velmora::models {

Result<Ort::Env*> shared_ort_environment();

}  // namespace velmora::models
