#pragma once
// An application for the model tests: the real managers and runtime, per-user folders in a fresh
// temporary directory, and an event sink that records every event and can act on one as it is
// emitted (to cancel a download at an exact phase).

#include <openssl/sha.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dispatcher.h"
#include "app/startup.h"
#include "models/catalog.h"
#include "models/download.h"
#include "models/installed.h"
#include "models/manager.h"
#include "support/test_app.h"

namespace velmora::test {

class HookedEventSink final : public EventSink {
 public:
  using Hook = std::function<void(const OJson& payload)>;

  void emit(std::string_view event, const OJson& payload) override {
    Hook hook;
    {
      std::lock_guard lock(mutex_);
      events_.emplace_back(std::string(event), payload);
      hook = hook_;
    }
    if (hook && event == models::kDownloadProgressEvent) hook(payload);
  }

  // Called on each download progress event, on the emitting thread.
  void on_progress(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }

  std::vector<OJson> progress() const {
    std::lock_guard lock(mutex_);
    std::vector<OJson> out;
    for (const auto& [name, payload] : events_)
      if (name == models::kDownloadProgressEvent) out.push_back(payload);
    return out;
  }

  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& p : progress()) out.push_back(p["phase"].get<std::string>());
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, OJson>> events_;
  Hook hook_;
};

class ModelTestApp {
 public:
  ModelTestApp() {
    ::setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home_.path() / "cache").c_str(), 1);
    app_ = std::make_unique<App>(build_app_context(), events_, runtime_);
    register_managers(app_->state());
  }
  ~ModelTestApp() { runtime_.wait_idle(); }

  App& app() { return *app_; }
  models::ModelManager& manager() { return app_->manager<models::ModelManager>(); }
  HookedEventSink& events() { return events_; }
  std::filesystem::path models_dir() const { return home_.path() / "data" / kBundleIdentifier / "models"; }

  Result<OJson> call(const std::string& command, Json args = Json::object()) {
    std::promise<Result<OJson>> answered;
    auto future = answered.get_future();
    dispatch(*app_, Invocation{command, std::move(args), nullptr,
                               [&](Result<OJson> r) { answered.set_value(std::move(r)); }});
    return future.get();
  }

  // Dispatches without waiting; the answer arrives on the returned future.
  std::future<Result<OJson>> start(const std::string& command, Json args) {
    auto answered = std::make_shared<std::promise<Result<OJson>>>();
    auto future = answered->get_future();
    dispatch(*app_, Invocation{command, std::move(args), nullptr,
                               [answered](Result<OJson> r) { answered->set_value(std::move(r)); }});
    return future;
  }

 private:
  TempDir home_;
  HookedEventSink events_;
  Runtime runtime_;
  std::unique_ptr<App> app_;
};

inline std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

inline std::string random_bytes(std::size_t n, unsigned seed = 1) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace velmora::test
