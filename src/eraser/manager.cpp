#include "eraser/manager.h"

#include "eraser/inpaint.h"

namespace velmora::eraser {
namespace {

// The CPU provider with its memory arena, preferred by the device policy, layout-level graph
// optimisation; the accelerated provider some platforms would try first does not exist here.
Result<models::InferenceSession> build_session(Ort::Env& env, const std::filesystem::path& model) {
  models::SessionOptions options;
  options.cpu_provider_arena = true;
  options.prefer_cpu_policy = true;
  return models::InferenceSession::from_file(env, model, options);
}

}  // namespace

EraserManager::EraserManager() : lama_(build_session), sessions_("eraser", std::string(kNoSessionText)) {}

Result<std::vector<std::uint8_t>> EraserManager::infer_crop(const std::filesystem::path& model,
                                                            std::span<const std::uint8_t> picture,
                                                            std::span<const std::uint8_t> mask, std::string& provider) {
  return lama_.use(model, [&](models::InferenceSession& session, const std::string& label) {
    provider = label;
    return run_lama(session, picture, mask);
  });
}

}  // namespace velmora::eraser
