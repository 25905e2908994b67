#pragma once
// The self-updater: reads the release feed, downloads the build for this machine, rejects it
// unless its minisign signature verifies against the public key of the build settings, and
// installs it by replacing the running executable atomically.
//
// Feed ("/releases/latest.json" on the updates server; VELMORA_UPDATES_URL overrides the server):
//   {"version":"1.0.6","date":"2026-01-31T00:00:00Z","notes":"...",
//    "builds":{"linux-x86_64":{"url":"https://.../velmora","signature":"<minisign signature file, or its base64>"}}}

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace velmora::platform {

inline constexpr std::string_view kReleaseFeedPath = "/releases/latest.json";

struct UpdaterSettings {
  std::string feed_url;
  std::string public_key;
  std::string current_version;
  std::string target;  // the feed's key for this machine, "linux-x86_64"
  std::filesystem::path install_path;
};

// The build settings, VELMORA_UPDATES_URL and the running executable.
UpdaterSettings default_updater_settings(std::string current_version);

struct Release {
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
};

// Negative, zero or positive as a is older than, the same as or newer than b (semantic versions;
// a pre-release is older than its release).
Result<int> compare_versions(std::string_view a, std::string_view b);

// The release the feed offers this machine when it is newer than the current version.
Result<std::optional<Release>> read_release_feed(std::string_view feed, const UpdaterSettings& settings);

// Replaces the file at target with the bytes through a temporary sibling and a rename, keeping
// its permission bits (at least executable by its owner).
Status install_executable(const std::filesystem::path& target, std::string_view bytes);

struct DownloadProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> chunk;
  std::function<void()> finished;
};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  // null when up to date, else {currentVersion, version, date, body}; the release is kept.
  Result<OJson> check(std::chrono::milliseconds timeout);
  // Downloads the kept release and verifies it; the verified bytes are kept for install.
  Status download(const DownloadProgress& progress);
  Status install();

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
  std::mutex mutex_;
  std::optional<Release> release_;
  std::optional<std::string> verified_;
};

}  // namespace velmora::platform
