#pragma once
// The one inference environment of the process, named "Velmora", built on first demand and
// shared by every session of every tool. Never replaced or released while the process runs.
//
// ONNX Runtime itself is opened only then (no executable links it, so every other command
// starts without it): call load_ort_runtime() before any Ort:: call that comes ahead of the
// environment.

#include <onnxruntime_cxx_api.h>

#include "core/result.h"

namespace velmora::models {

// Opens the runtime library once per process and hands its API to the C++ wrapper. Every call
// answers the outcome of that one attempt.
Status load_ort_runtime();

Result<Ort::Env*> shared_ort_environment();

// Adds the CPU provider with or without its arena. The library exports this one outside its API
// table, so the wrapper's own AppendExecutionProvider_CPU cannot be used. Throws Ort::Exception
// as the wrapper does; needs load_ort_runtime() first.
void append_cpu_provider(Ort::SessionOptions& options, bool use_arena);

}  // namespace velmora::models
