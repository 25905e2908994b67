#include "models/download.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <system_error>
#include <thread>
#include <variant>

#include "core/blocking.h"
#include "core/text.h"
#include "models/digest.h"
#include "models/part_file.h"
#include "platform/http_client.h"

namespace velmora::models {

using platform::HttpClient;
using platform::ResponseHead;


namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kMaxRetries = 2;
constexpr auto kEventInterval = 60ms;
constexpr auto kBackoffTick = 100ms;
constexpr int kTicksPerAttempt = 10;
constexpr double kMaxDownloadingPercent = 99.9;
constexpr auto kConnectTimeout = 20s;
constexpr auto kStallTimeout = 60s;

std::string error_text(const std::error_code& ec) { return ec.message(); }

void remove_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

struct Done {};
struct Cancelled {};
struct Failed {
  std::string text;
  bool keep_part = false;
};
// How far a body may run past the catalog's size before the transfer stops: servers may add a
// little (a rebuilt file), never megabytes.
constexpr std::uint64_t size_limit(std::uint64_t catalog_size) {
  return catalog_size + catalog_size / 64 + (1u << 16);
}

struct NextPass {};  // a retry or a fresh start: the attempt loop goes on
using Ending = std::variant<Done, Cancelled, Failed, NextPass>;

// One call's transfer, from the creation of the models directory to the final name.
class Transfer {
 public:
  Transfer(const DownloadHost& host, const ModelSpec& spec, std::filesystem::path dir, std::filesystem::path final_path,
           std::filesystem::path part, CancelFlag flag)
      : host_(host),
        spec_(spec),
        dir_(std::move(dir)),
        final_(std::move(final_path)),
        part_(std::move(part)),
        flag_(std::move(flag)) {}

  Ending run() {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) return Failed{"cannot create models directory: " + error_text(ec)};

    auto client = HttpClient::create(
        {.user_agent = host_.user_agent, .connect_timeout = kConnectTimeout, .stall_timeout = kStallTimeout});
    if (!client) return Failed{"cannot initialize HTTP client: " + client.error(), true};

    for (;;) {
      if (cancelled()) return Cancelled{};
      auto pass = attempt(*client);
      if (std::holds_alternative<NextPass>(pass)) continue;
      if (!std::holds_alternative<Done>(pass)) return pass;
      break;
    }
    return verify_and_finalize();
  }

 private:
  bool cancelled() const { return is_cancelled(flag_); }

  void emit(std::string_view phase, std::uint64_t downloaded, std::uint64_t total, double percent) {
    emit_progress(host_.events, {spec_.id, downloaded, total, percent, std::string(phase), std::nullopt});
  }

  // Where this pass starts: the partial file's size when it is a usable beginning of the file.
  std::uint64_t resume_offset() const {
    struct stat st {};
    if (::stat(part_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (spec_.size_bytes == 0 || size < spec_.size_bytes) return size;
    if (size > spec_.size_bytes) remove_quietly(part_);
    return 0;  // as large as the whole file: fetched again from the start
  }

  // A retryable failure: after the back-off the next pass runs; once the attempts are used up,
  // or when cancelled meanwhile, the failure ends the transfer.
  Ending retry_or(Failed failure) {
    if (attempts_ >= kMaxRetries || cancelled()) return failure;
    ++attempts_;
    if (download_backoff(flag_, attempts_) == Backoff::Cancelled) return Cancelled{};
    return NextPass{};
  }

  // One request and its response. Done when the whole body is in the partial file.
  Ending attempt(HttpClient& client) {
    const std::uint64_t offset = resume_offset();
    std::optional<long> refused;  // a status outside 200..299
    std::optional<Failed> failure;
    bool stopped_by_cancel = false;
    std::optional<PartFile> file;
    Clock::time_point last_event;

    HttpClient::Handlers handlers;
    handlers.on_head = [&](const ResponseHead& head) {
      if (head.status < 200 || head.status > 299) {
        refused = head.status;
        return false;
      }
      bool append = false;
      if (head.status == 206 && offset > 0) {
        downloaded_ = offset;
        append = true;
        if (auto total = head.content_range ? parse_content_range_total(*head.content_range) : std::nullopt) {
          total_ = *total;
        } else if (head.content_length && *head.content_length <= UINT64_MAX - offset &&
                   offset + *head.content_length != 0) {
          total_ = offset + *head.content_length;
        } else {
          total_ = spec_.size_bytes;
        }
      } else {
        // A fresh start, also when the server ignored the range.
        downloaded_ = 0;
        total_ = head.content_length && *head.content_length != 0 ? *head.content_length : spec_.size_bytes;
      }
      emit("downloading", downloaded_, total_, downloading_percent(downloaded_, total_));
      auto opened = PartFile::open(part_, append ? PartFile::Mode::Append : PartFile::Mode::Truncate);
      if (!opened) {
        failure = Failed{"cannot open temporary file: " + opened.error()};
        return false;
      }
      file.emplace(std::move(*opened));
      last_event = Clock::now();
      return true;
    };
    handlers.on_body = [&](std::string_view chunk) {
      if (cancelled()) {
        stopped_by_cancel = true;
        return false;
      }
      if (spec_.size_bytes != 0 && downloaded_ + chunk.size() > size_limit(spec_.size_bytes)) {
        // A body this far past the catalog's size cannot verify; an endless one would fill the disk.
        failure = Failed{fmt::format("download is larger than the expected {} bytes", spec_.size_bytes)};
        return false;
      }
      if (auto written = file->write(chunk); !written) {
        failure = Failed{"failed writing model file: " + written.error(), true};
        return false;
      }
      downloaded_ += chunk.size();
      if (const auto now = Clock::now(); now - last_event >= kEventInterval) {
        emit("downloading", downloaded_, total_, downloading_percent(downloaded_, total_));
        last_event = now;
      }
      return true;
    };
    // Also lets a cancel end a transfer that waits for data.
    handlers.keep_going = [&] {
      if (cancelled()) stopped_by_cancel = true;
      return !stopped_by_cancel;
    };

    const auto outcome = client.get(spec_.url, offset, handlers);
    if (file) {
      // A short file never reaches verification: a failing write-out ends the transfer here.
      if (auto finished = file->finish(); !finished && !failure)
        failure = Failed{"failed writing model file: " + finished.error(), true};
    }
    if (failure) return *failure;
    if (stopped_by_cancel) return Cancelled{};
    if (refused) return refused_status(*refused, offset);

    switch (outcome.ending) {
      case HttpClient::Ending::Complete: return Done{};
      case HttpClient::Ending::NoResponse: return retry_or(Failed{"network request failed: " + outcome.error, true});
      case HttpClient::Ending::BodyInterrupted:
        return retry_or(Failed{"download stream interrupted: " + outcome.error, true});
      case HttpClient::Ending::Stopped: break;
    }
    return Failed{"network request failed: transfer stopped", true};
  }

  Ending refused_status(long status, std::uint64_t offset) {
    const std::string text = fmt::format("server returned HTTP {}", status);
    if (status == 416) {
      // The partial file does not fit what the server has: start over, at once and uncounted.
      if (offset == 0) return Failed{text};
      remove_quietly(part_);
      return NextPass{};
    }
    if (status >= 500 && status <= 599) return retry_or(Failed{text, true});
    return Failed{text};
  }

  Ending verify_and_finalize() {
    if (cancelled()) return Cancelled{};
    const std::uint64_t total = std::max(total_, downloaded_);
    emit("verifying", downloaded_, total, 100.0);
    // From here on a cancel has no effect: the bytes are all in. While the digest is computed,
    // this thread waits for the bytes to reach the disk: a crash after the rename must not leave
    // a short file that counts as installed.
    auto hashing = spawn_blocking<Result<std::string>>(host_.runtime, [part = part_] { return sha256_file_hex(part); });
    const Status durable = make_durable(part_);
    auto digest = hashing.get();
    if (!digest) return Failed{"verification task failed: " + digest.error()};
    if (!*digest) return Failed{digest->error()};
    if (auto verified = verify_sha256(spec_.sha256, **digest); !verified) return Failed{verified.error()};
    if (!durable) return Failed{"failed finalizing model file: " + durable.error()};
    std::error_code ec;
    std::filesystem::rename(part_, final_, ec);
    if (ec) return Failed{"failed finalizing model file: " + error_text(ec)};
    sync_directory(dir_);
    emit("done", downloaded_, total, 100.0);
    return Done{};
  }

  const DownloadHost& host_;
  const ModelSpec& spec_;
  const std::filesystem::path dir_, final_, part_;
  const CancelFlag flag_;
  int attempts_ = 0;
  std::uint64_t downloaded_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace

void emit_progress(EventSink& events, const ModelDownloadProgress& progress) {
  events.emit(kDownloadProgressEvent, json::write(progress));
}

double downloading_percent(std::uint64_t downloaded, std::uint64_t total) {
  if (total == 0) return 0;
  return std::min(static_cast<double>(downloaded) / static_cast<double>(total) * 100.0, kMaxDownloadingPercent);
}

std::optional<std::uint64_t> parse_content_range_total(std::string_view value) {
  const auto slash = value.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view number = text::trim_unicode(value.substr(slash + 1));
  if (number.starts_with('+')) number.remove_prefix(1);
  std::uint64_t total = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), total);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || total == 0) return std::nullopt;
  return total;
}

Backoff download_backoff(const CancelFlag& flag, int attempt) {
  for (int tick = 0; tick < attempt * kTicksPerAttempt; ++tick) {
    if (is_cancelled(flag)) return Backoff::Cancelled;
    std::this_thread::sleep_for(kBackoffTick);
  }
  return is_cancelled(flag) ? Backoff::Cancelled : Backoff::GoOn;
}

Result<ModelStatus> download_model(const DownloadHost& host, ModelManager& manager, const ModelSpec& spec) {
  const auto dir = TRY(resolve_models_dir(host.dirs));
  auto final_path = TRY(safe_model_path(dir, spec.file_name));
  auto part = part_path(dir, spec.file_name);
  auto guard = TRY(manager.start(spec.id));

  Ending ending = Transfer(host, spec, dir, final_path, part, guard.flag()).run();
  guard.release();

  if (std::holds_alternative<Done>(ending)) return status_for_spec(spec, dir, false);
  if (std::holds_alternative<Cancelled>(ending)) {
    remove_quietly(part);
    emit_progress(host.events, {spec.id, 0, spec.size_bytes, 0.0, "cancelled", std::nullopt});
    return fail("Download cancelled");
  }
  auto& failed = std::get<Failed>(ending);
  if (!failed.keep_part) remove_quietly(part);
  emit_progress(host.events, {spec.id, 0, spec.size_bytes, 0.0, "error", failed.text});
  return fail(std::move(failed.text));
}

}  // namespace velmora::models
