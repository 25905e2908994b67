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

// The download progress events of a test app, with a hook on each as it is emitted.
class DownloadEvents {
 public:
  explicit DownloadEvents(RecordingEventSink& sink) : sink_(sink) {}
  using Hook = std::function<void(const OJson& payload)>;

  void on_progress(Hook hook) {
    sink_.on_event([hook = std::move(hook)](std::string_view event, const OJson& payload) {
      if (event == models::kDownloadProgressEvent) hook(payload);
    });
  }
  std::vector<OJson> progress() const { return sink_.payloads(models::kDownloadProgressEvent); }
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& p : progress()) out.push_back(p["phase"].get<std::string>());
    return out;
  }

 private:
  RecordingEventSink& sink_;
};

class ModelTestApp : public TestApp {
 public:
  models::ModelManager& manager() { return app().manager<models::ModelManager>(); }
  DownloadEvents& events() { return download_events_; }
  std::filesystem::path models_dir() const { return home() / "data" / kBundleIdentifier / "models"; }

 private:
  DownloadEvents download_events_{TestApp::events()};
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
