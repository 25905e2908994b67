#include "upscale/manager.h"

namespace velmora::upscale {
namespace {

// CPU provider with the library's defaults beside layout-level optimisation and the shared
// intra-op thread count (memory patterns and the arena as they come).
Result<models::InferenceSession> build_session(Ort::Env& env, const std::filesystem::path& model) {
  return models::InferenceSession::from_file(env, model, models::SessionOptions{});
}

}  // namespace

UpscaleManager::UpscaleManager() : session_(build_session) {}

Result<RunGuard> UpscaleManager::begin_run() { return run_.claim("An upscale batch is already running"); }

bool UpscaleManager::evict_if_idle(std::chrono::steady_clock::duration limit) {
  return session_.evict_if_idle(limit, run_.running());
}

}  // namespace velmora::upscale
