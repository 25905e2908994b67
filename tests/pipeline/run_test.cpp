// Runs of the pipeline command and batch on small files made here.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <thread>

#include "imaging/decode.h"
#include "imaging/encode.h"
#include "pipeline/manager.h"
#include "pipeline/pipeline.h"
#include "support/test_app.h"

namespace velmora::pipeline {
namespace {

// Runs whole batches on small grey PNGs in a temporary folder and checks the returned items, the
// progress events and the files left on disk. The first two tests go through the application's
// commands. The last two call run_pipeline_batch with a callback of their own and use it to steer
// the timing, by holding one input back or by setting the cancel flag at a chosen step. Inputs may
// run on several workers, so those callbacks lock a mutex around what they share.
constexpr std::string_view kEvent = "velmora://pipeline-progress";

// PNG keeps the grey exactly, so the value tells later which picture a file holds. The temporary
// stream closes at the end of its statement, so the file is complete on return.
std::string write_png(const std::filesystem::path& path, std::uint8_t grey, std::uint32_t w = 6, std::uint32_t h = 4) {
  auto im = imaging::RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < im.pixels.size(); i += 4)
    im.pixels[i] = im.pixels[i + 1] = im.pixels[i + 2] = grey, im.pixels[i + 3] = 255;
  const auto bytes = *imaging::encode_png_bytes(im);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path.string();
}

std::uint8_t first_grey(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  return imaging::decode_image_bytes(bytes, false)->rgba.pixels[0];
}

// The command takes its argument under "request"; the batch tests take that inner object out again
// before reading it.
Json request(const std::vector<std::string>& inputs, const std::string& steps, const std::string& output) {
  return Json{{"request", {{"inputs", inputs}, {"steps", *json::parse(steps)}, {"output", *json::parse(output)}}}};
}

TEST(PipelineRun, WholeRunFailuresComeBeforeAnyInput) {
  test::TestApp app;
  const std::string a = write_png(app.home() / "a.png", 10);
  const std::string remove = R"([{"type": "removeBg", "id": "b"}])";
  EXPECT_EQ(app.call("pipeline_run", request({}, remove, "{}"))->dump(), "[]");  // no model check for no input
  EXPECT_EQ(app.call("pipeline_run", request({a}, remove, "{}")).error(),
            "AI model 'BiRefNet_lite' is not downloaded yet");
  EXPECT_EQ(app.call("pipeline_run", request({a}, R"([{"type": "upscale", "id": "u", "scale": "4x"}])", "{}"))
                .error()
                .substr(0, 10),
            "AI model '");
  EXPECT_EQ(app.call("pipeline_run", request({a}, "[]", R"({"background": "nope"})")).error(),
            "invalid background color: nope");
  EXPECT_EQ(app.call("pipeline_run", request({a}, "[]", R"({"saveMode": "customDir"})")).error(),
            "please choose an output folder");
  EXPECT_EQ(
      app.call("pipeline_run", request({a}, R"([{"type": "watermark", "id": "m", "config": {"kind": "image"}}])", "{}"))
          .error(),
      "please choose a watermark image");
  {
    // The held run lasts to the end of this block. Until then another batch is refused, one
    // without inputs still returns its empty list, and cancel_pipeline answers true; after the
    // block it answers false.
    auto held = app.app().manager<PipelineManager>().begin_run();
    EXPECT_EQ(app.call("pipeline_run", request({a}, "[]", "{}")).error(), "A pipeline batch is already running");
    EXPECT_EQ(app.call("pipeline_run", request({}, "[]", "{}"))->dump(), "[]");
    EXPECT_EQ(*app.call("cancel_pipeline"), OJson(true));
  }
  EXPECT_EQ(*app.call("cancel_pipeline"), OJson(false));
  EXPECT_TRUE(app.events().payloads(kEvent).empty());
  EXPECT_FALSE(std::filesystem::exists(app.home() / "a_out.png"));
}

TEST(PipelineRun, EventsOfAnInputWithoutStepsAndOfAFailingStep) {
  test::TestApp app;
  const std::string a = write_png(app.home() / "a.png", 10);
  auto items = app.call("pipeline_run", request({a}, R"([{"type": "rotate", "id": "r", "enabled": false}])", "{}"));
  ASSERT_TRUE(items) << items.error();
  EXPECT_EQ((*items)[0]["outcome"]["output"], (app.home() / "a_out.png").string());
  std::vector<std::tuple<std::string, std::size_t, OJson>> seen;
  for (const auto& e : app.events().payloads(kEvent))
    seen.emplace_back(e["status"].get<std::string>(), e["stepIndex"].get<std::size_t>(), e["stepType"]);
  using T = std::tuple<std::string, std::size_t, OJson>;
  // The disabled rotation is not counted as a step, so both phases and the end stand at index 0,
  // and the final event carries no step type.
  EXPECT_EQ(seen, (std::vector<T>{{"running", 0, "decode"}, {"running", 0, "encode"}, {"done", 0, nullptr}}));

  auto turned = app.call("pipeline_run", request({a}, R"([{"type": "rotate", "id": "r", "rotate": 45}])", "{}"));
  EXPECT_EQ((*turned)[0]["error"], "unsupported rotation angle: 45");
  // Events of both runs gather in the same app, so the last one belongs to the 45° run. A final
  // event has the number of steps as its index, here 1 of 1, and names no step, not even the one
  // that failed.
  const auto last = app.events().payloads(kEvent).back();
  EXPECT_EQ(std::tuple(last["status"], last["stepIndex"], last["totalSteps"], last["stepId"]),
            std::tuple(OJson("error"), OJson(1), OJson(1), OJson(nullptr)));
}

// The output of a.png is named a_out.png, which is the other input: replacing it would lose that
// source (and, before it was read, give its output a.png's pixels), whichever is written first.
TEST(PipelineRun, AnOutputNeverReplacesAnotherInputReadOrNot) {
  // With a single worker, the input held back would block the one it waits for until the time runs
  // out.
  if (pipeline_worker_cap(false, std::thread::hardware_concurrency()) < 2)
    GTEST_SKIP() << "the two orders need two inputs running at once";
  struct Order {
    const char* name;
    std::size_t waiting;  // this input waits at `phase`, until the other one's outcome is out
    const char* phase;
  };
  const Order orders[] = {{"the second input is read after the first output is written", 1, "decode"},
                          {"the first output is written after the second input was read", 0, "encode"}};
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    test::TempDir dir;
    const std::string a = write_png(dir.path() / "a.png", 10), b = write_png(dir.path() / "a_out.png", 200);
    auto read_request =
        json::read<PipelineRunRequest>(request({a, b}, "[]", R"({"format": "png", "overwrite": true})")["request"]);
    ASSERT_TRUE(read_request);
    std::mutex mutex;
    std::condition_variable changed;
    bool other_done = false;
    // The callback blocks the worker that reports, which is what holds an input before its decode
    // or encode. wait_for releases the mutex meanwhile, so the other worker can report Done, and
    // it checks the flag before waiting, so a Done that came first is not missed. The ten seconds
    // keep a failure from hanging the test.
    const auto emit = [&](const PipelineStepProgress& p) {
      std::unique_lock lock(mutex);
      if (p.index != order.waiting && p.status == BatchPhase::Done) other_done = true, changed.notify_all();
      if (p.index == order.waiting && p.step_type == order.phase)
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return other_done; });
    };
    auto items = run_pipeline_batch(*read_request, {}, make_cancel_flag(), emit);
    ASSERT_TRUE(items);
    ASSERT_TRUE((*items)[0].outcome && (*items)[1].outcome);
    // a_out.png is an input, so the first output moves on to a_out-2.png even with overwrite on.
    // The grey of 200 shows that the source was not replaced by a.png's 10.
    EXPECT_EQ((*items)[0].outcome->output, (dir.path() / "a_out-2.png").string());
    EXPECT_EQ(first_grey(dir.path() / "a_out.png"), 200);
    EXPECT_EQ(first_grey(dir.path() / "a_out_out.png"), 200);

    // Overwrite still replaces what is not an input of the run.
    items = run_pipeline_batch(*read_request, {}, make_cancel_flag(), [](const PipelineStepProgress&) {});
    // The a_out-2.png of the first run is not replaced either: a name that had to move looks for a
    // free number and gets -3, while a_out_out.png is written again under its own name.
    EXPECT_EQ((*items)[0].outcome->output, (dir.path() / "a_out-3.png").string());
    EXPECT_EQ((*items)[1].outcome->output, (dir.path() / "a_out_out.png").string());
    EXPECT_EQ(first_grey(dir.path() / "a_out.png"), 200);
  }
}

TEST(PipelineRun, CancelMidRunKeepsFinishedOutcomesAndReportsTheRestCancelled) {
  test::TempDir dir;
  std::vector<std::string> inputs;
  for (int i = 0; i < 4; ++i) inputs.push_back(write_png(dir.path() / ("s" + std::to_string(i) + ".png"), 50, 64, 48));
  auto read_request = json::read<PipelineRunRequest>(
      request(inputs, R"([{"type": "rotate", "id": "r", "rotate": 90}, {"type": "rotate", "id": "q"}])",
              R"({"format": "png"})")["request"]);
  const CancelFlag flag = make_cancel_flag();
  std::mutex mutex;
  std::vector<PipelineStepProgress> finals;
  const auto emit = [&](const PipelineStepProgress& p) {
    std::lock_guard lock(mutex);
    if (p.index == 0 && p.step_id == "r") flag->store(true);  // while the first input is at its first step
    if (p.status != BatchPhase::Running) finals.push_back(p);
  };
  auto items = run_pipeline_batch(*read_request, {}, flag, emit);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 4u);
  EXPECT_TRUE((*items)[0].cancelled);
  EXPECT_FALSE((*items)[0].error);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s0_out.png"));
  // Another worker may have finished the last input before the flag was set, so either end is
  // right for it.
  EXPECT_TRUE((*items)[3].cancelled || (*items)[3].outcome);
  for (const auto& item : *items) {
    EXPECT_FALSE(item.error) << item.index;
    EXPECT_EQ(std::filesystem::exists(dir.path() / ("s" + std::to_string(item.index) + "_out.png")),
              item.outcome.has_value());
  }
  // One final event for each input, the cancelled ones included. Its index is the step count, 2,
  // although the first input was cancelled at its first step.
  EXPECT_EQ(finals.size(), 4u);
  for (const auto& p : finals)
    EXPECT_EQ(std::tuple(p.step_index, p.step_id.has_value(), p.error.has_value()), std::tuple(2u, false, false));
}

}  // namespace
}  // namespace velmora::pipeline
