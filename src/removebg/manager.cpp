#include "removebg/manager.h"

#include <sys/stat.h>

#include "models/ort_env.h"
#include "removebg/inference.h"

namespace velmora::removebg {
namespace {

std::optional<std::int64_t> modified_ns(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

RemoveBgRunGuard::~RemoveBgRunGuard() {
  if (!manager_) return;
  std::lock_guard lock(manager_->run_mutex_);
  manager_->run_.reset();
}

void RemoveBgManager::touch() {
  std::lock_guard lock(use_mutex_);
  last_use_ = std::chrono::steady_clock::now();
}

Result<Cutout> RemoveBgManager::cutout_rgba(const std::filesystem::path& model,
                                            const std::optional<std::filesystem::path>& cache_dir,
                                            const imaging::RgbaImage& image) {
  (void)cache_dir;
  touch();
  const auto mtime = modified_ns(model);
  std::lock_guard lock(session_mutex_);
  // Paths compare component by component as written; links are not resolved.
  const bool reuse = session_ && session_->model == model && session_->modified_ns == mtime;
  if (!reuse) {
    Ort::Env* env = TRY(models::shared_ort_environment());
    auto built = TRY(build_session(*env, model));
    std::string provider(built.provider());
    session_.reset();  // the old session's memory goes before the new one is kept
    session_.emplace(Cached{model, std::move(built), mtime, std::move(provider)});
    ++builds_;
  }
  if (!session_) return fail("remove-bg session missing");
  auto result = TRY(run_birefnet(session_->session, image));
  return Cutout{std::move(result), session_->provider};
}

Result<RemoveBgRunGuard> RemoveBgManager::begin_run() {
  std::lock_guard lock(run_mutex_);
  if (run_) return fail("A background removal batch is already running");
  run_ = make_cancel_flag();
  return RemoveBgRunGuard(*this, run_);
}

bool RemoveBgManager::cancel() {
  std::lock_guard lock(run_mutex_);
  if (!run_) return false;
  run_->store(true, std::memory_order_relaxed);
  return true;
}

void RemoveBgManager::invalidate_session() {
  {
    std::lock_guard lock(session_mutex_);
    session_.reset();
  }
  std::lock_guard lock(use_mutex_);
  last_use_.reset();
}

bool RemoveBgManager::evict_if_idle(std::chrono::steady_clock::duration limit) {
  {
    std::lock_guard lock(run_mutex_);
    if (run_) return false;
  }
  {
    std::lock_guard lock(use_mutex_);
    if (!last_use_ || std::chrono::steady_clock::now() - *last_use_ < limit) return false;
  }
  std::optional<Cached> dropped;
  {
    std::lock_guard lock(session_mutex_);
    if (!session_) return false;
    dropped = std::move(session_);
    session_.reset();
  }
  dropped.reset();
  std::lock_guard lock(use_mutex_);
  last_use_.reset();
  return true;
}

std::uint64_t RemoveBgManager::sessions_built() const {
  std::lock_guard lock(session_mutex_);
  return builds_;
}

}  // namespace velmora::removebg
