#include "models/ort_env.h"

#include <atomic>
#include <memory>

#include "app_identity.h"

namespace velmora::models {

namespace {
std::atomic<Ort::Env*> g_environment{nullptr};
}  // namespace

Result<Ort::Env*> shared_ort_environment() {
  if (Ort::Env* existing = g_environment.load(std::memory_order_acquire)) return existing;
  std::unique_ptr<Ort::Env> built;
  try {
    built = std::make_unique<Ort::Env>(ORT_LOGGING_LEVEL_WARNING, VELMORA_APP_NAME);
  } catch (const Ort::Exception& e) {
    return fail("cannot initialize ONNX Runtime: {}", e.what());
  }
  // Two first callers may both build one; the first to store wins and the other is released.
  Ort::Env* expected = nullptr;
  if (g_environment.compare_exchange_strong(expected, built.get(), std::memory_order_acq_rel)) {
    return built.release();
  }
  return expected;
}

}  // namespace velmora::models
