#pragma once
// download_model: one catalog model from the download server into the models directory. The
// bytes go to "{fileName}.part", an interrupted transfer resumes with a range request, transient
// failures are retried twice after a cancellable back-off, progress goes out as events, and only a
// file whose SHA-256 matches the catalog gets the final name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_dirs.h"
#include "core/cancel.h"
#include "core/events.h"
#include "core/json.h"
#include "core/result.h"
#include "core/runtime.h"
#include "models/catalog.h"
#include "models/installed.h"
#include "models/manager.h"

namespace velmora::models {

inline constexpr std::string_view kDownloadProgressEvent = "velmora://model-download-progress";

// The payload of "velmora://model-download-progress".
struct ModelDownloadProgress {
  std::string model_id;
  std::uint64_t downloaded_bytes = 0;
  std::uint64_t total_bytes = 0;
  double percent = 0;
  std::string phase;  // "downloading", "verifying", "done", "cancelled" or "error"
  std::optional<std::string> error;
};

// What a transfer needs of the application: where the models live, where its progress goes,
// the pool that hashes the file, and the user agent it sends ("{product}/{version}").
struct DownloadHost {
  const AppDirs& dirs;
  EventSink& events;
  Runtime& runtime;
  std::string user_agent;
};

void emit_progress(EventSink& events, const ModelDownloadProgress& progress);

// downloaded / total as a percentage, 0 for an unknown total, at most 99.9 while downloading.
double downloading_percent(std::uint64_t downloaded, std::uint64_t total);

// The total of a Content-Range value ("bytes 10-99/100" gives 100); none for "*", 0, or junk.
std::optional<std::uint64_t> parse_content_range_total(std::string_view value);

enum class Backoff { GoOn, Cancelled };
// Waits attempt × 1 s in ticks of 100 ms, reading the flag before each tick and at the end.
Backoff download_backoff(const CancelFlag& flag, int attempt);

// The whole transfer of one entry; answers its status afterwards, or the failure's text.
Result<ModelStatus> download_model(const DownloadHost& host, ModelManager& manager, const ModelSpec& spec);

}  // namespace velmora::models

namespace velmora::json {
template <>
struct Record<models::ModelDownloadProgress> {
  using P = models::ModelDownloadProgress;
  static constexpr auto fields = std::tuple{field("modelId", &P::model_id),       field("downloadedBytes", &P::downloaded_bytes),
                                            field("totalBytes", &P::total_bytes), field("percent", &P::percent),
                                            field("phase", &P::phase),            field("error", &P::error)};
};
}  // namespace velmora::json
