#pragma once
// An application as both executables build it, for tests: the real managers, dispatcher and
// runtime, events recorded, and the per-user directories pointed at a fresh temporary folder.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/dispatcher.h"
#include "app/startup.h"

namespace velmora::test {

class RecordingEventSink final : public EventSink {
 public:
  using Hook = std::function<void(std::string_view event, const OJson& payload)>;

  void emit(std::string_view event, const OJson& payload) override {
    Hook hook;
    {
      std::lock_guard lock(mutex_);
      events_.emplace_back(std::string(event), payload);
      hook = hook_;
    }
    if (hook) hook(event, payload);
  }
  std::vector<std::pair<std::string, OJson>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The payloads of one event, in emission order.
  std::vector<OJson> payloads(std::string_view event) const {
    std::lock_guard lock(mutex_);
    std::vector<OJson> out;
    for (const auto& [name, payload] : events_)
      if (name == event) out.push_back(payload);
    return out;
  }
  // Called with every event as it is emitted, on the emitting thread (to act at an exact moment).
  void on_event(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, OJson>> events_;
  Hook hook_;
};

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TestApp {
 public:
  TestApp() {
    ::setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home_.path() / "cache").c_str(), 1);
    app_ = std::make_unique<App>(build_app_context(), events_, runtime_);
    register_managers(app_->state());
  }
  ~TestApp() { runtime_.wait_idle(); }

  App& app() { return *app_; }
  RecordingEventSink& events() { return events_; }
  const std::filesystem::path& home() const { return home_.path(); }

  // Dispatches like the window does and waits for the single answer.
  Result<OJson> call(const std::string& command, Json args = Json::object()) {
    std::promise<Result<OJson>> answered;
    auto future = answered.get_future();
    dispatch(*app_, Invocation{command, std::move(args), nullptr,
                               [&](Result<OJson> r) { answered.set_value(std::move(r)); }});
    return future.get();
  }

  // Dispatches without waiting; the answer arrives on the returned future.
  std::future<Result<OJson>> start(const std::string& command, Json args = Json::object()) {
    auto answered = std::make_shared<std::promise<Result<OJson>>>();
    auto future = answered->get_future();
    dispatch(*app_, Invocation{command, std::move(args), nullptr,
                               [answered](Result<OJson> r) { answered->set_value(std::move(r)); }});
    return future;
  }

 private:
  TempDir home_;
  RecordingEventSink events_;
  Runtime runtime_;
  std::unique_ptr<App> app_;
};

}  // namespace velmora::test
