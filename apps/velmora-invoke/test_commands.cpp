// Commands for exercising the runner and the batch machinery from black-box tests. They exist
// only when VELMORA_INVOKE_TEST_COMMANDS=1 and are never part of the applications' table.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "app/app.h"
#include "app/command_table.h"
#include "apps/velmora-invoke/modes.h"
#include "compress/manager.h"
#include "core/batch.h"
#include "core/cancel.h"
#include "rename/journal.h"

namespace velmora::invoke {

namespace {

struct TestBatchRequest {
  std::string input;
  std::uint64_t sleepMs = 0;
  bool fail = false;
};

}  // namespace
}  // namespace velmora::invoke

namespace velmora::json {
template <>
struct Record<invoke::TestBatchRequest> {
  static constexpr std::string_view expecting = "struct TestBatchRequest";
  static constexpr auto fields =
      std::tuple{req("input", &invoke::TestBatchRequest::input), opt("sleepMs", &invoke::TestBatchRequest::sleepMs),
                 opt("fail", &invoke::TestBatchRequest::fail)};
};
}  // namespace velmora::json

namespace velmora::invoke {

namespace {

OJson item_json(std::size_t index, const TestBatchRequest& r, std::optional<OJson> outcome,
                std::optional<std::string> error, bool cancelled) {
  OJson item;
  item["index"] = index;
  item["input"] = r.input;
  item["outcome"] = outcome ? *outcome : OJson(nullptr);
  item["error"] = error ? OJson(*error) : OJson(nullptr);
  item["cancelled"] = cancelled;
  return item;
}

// {"requests":[{input, sleepMs, fail}], "workers": n}: a batch in the compress tool's run slot
// whose items sleep, so cancel_compress can reach it while it runs.
Result<OJson> test_batch(Call& call) {
  auto requests = TRY(call.arg<std::vector<TestBatchRequest>>("requests"));
  auto workers = TRY(call.optional_arg<std::uint32_t>("workers")).value_or(2);
  App& app = call.app();
  const auto run = app.manager<compress::CompressManager>().begin();
  BatchFunctions<TestBatchRequest, OJson> fns{
      [](std::size_t i, const TestBatchRequest& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(r.sleepMs));
        if (r.fail) return item_json(i, r, std::nullopt, "failed on purpose", false);
        OJson outcome;
        outcome["slept"] = r.sleepMs;
        return item_json(i, r, outcome, std::nullopt, false);
      },
      [](std::size_t i, const TestBatchRequest& r) { return item_json(i, r, std::nullopt, std::nullopt, true); },
      [&app](const OJson& item) { app.emit("velmora://test-progress", item); }};
  auto items = run_bounded_batch_cancellable<TestBatchRequest, OJson>(requests, workers, run.flag(), fns);
  OJson answer = OJson::array();
  for (auto& item : items) answer.push_back(std::move(item));
  return answer;
}

Result<OJson> test_panic(Call&) { throw std::runtime_error("boom \"quoted\""); }

Result<OJson> test_echo(Call& call) { return OJson(call.args()); }

constexpr CommandSpec kTestCommands[] = {
    {"test_batch", CommandMode::Async, &test_batch},
    {"test_panic", CommandMode::Async, &test_panic},
    {"test_panic_sync", CommandMode::Sync, &test_panic},
    {"test_echo", CommandMode::Sync, &test_echo},
};

// VELMORA_INVOKE_RENAME_KILL="staged:K" kills the process (SIGKILL) the K-th time a rename batch
// has staged its files; "finalized:N" once N files in all have taken their new names.
rename::StagePoint rename_kill_point = rename::StagePoint::Staged;
std::uint64_t rename_kill_at = 0;
std::atomic<std::uint64_t> rename_points_seen{0};

void kill_at_rename_point(rename::StagePoint point) {
  if (point != rename_kill_point) return;
  if (rename_points_seen.fetch_add(1) + 1 == rename_kill_at) ::kill(::getpid(), SIGKILL);
}

void enable_rename_kill() {
  const char* spec = std::getenv("VELMORA_INVOKE_RENAME_KILL");
  if (!spec) return;
  const std::string_view text = spec;
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return;
  rename_kill_point = text.substr(0, colon) == "staged" ? rename::StagePoint::Staged : rename::StagePoint::Finalized;
  rename_kill_at = std::strtoull(spec + colon + 1, nullptr, 10);
  rename::set_stage_hook(&kill_at_rename_point);
}

}  // namespace

void enable_test_commands(App& app) {
  app.set_extra_commands(kTestCommands);
  enable_rename_kill();
}

}  // namespace velmora::invoke
