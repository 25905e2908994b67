/*
 * Every cutout goes through the one cached session, created by build_session on demand; the run
 * slot is claimed separately, so cutout_rgba also works without a batch.
 */
#include "removebg/manager.h"

#include "removebg/inference.h"

namespace velmora::removebg {

RemoveBgManager::RemoveBgManager() : session_(build_session) {}

Result<Cutout> RemoveBgManager::cutout_rgba(const std::filesystem::path& model, const imaging::RgbaImage& image) {
  return session_.use(model, [&](models::InferenceSession& session, const std::string& provider) -> Result<Cutout> {
    return Cutout{TRY(run_birefnet(session, image)), provider};
  });
}

Result<RunGuard> RemoveBgManager::begin_run() { return run_.claim("A background removal batch is already running"); }

bool RemoveBgManager::evict_if_idle(std::chrono::steady_clock::duration limit) {
  // Between two files a batch leaves the session unused, hence the running state passed along.
  return session_.evict_if_idle(limit, run_.running());
}

}  // namespace velmora::removebg
