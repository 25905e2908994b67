// The model commands through the dispatcher: listing, the directory commands, cancelling and
// deleting, and the order in which deletion makes the tools drop their caches.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <thread>
#include <typeindex>

#include "cutout/manager.h"
#include "eraser/manager.h"
#include "loopback_http.h"
#include "model_test_app.h"
#include "models/model_caches.h"
#include "mosaic/manager.h"
#include "outline/manager.h"
#include "removebg/manager.h"
#include "subject/manager.h"
#include "upscale/manager.h"
#include "whitebg/manager.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLama = "eraser-big-lama-fp16w";

// A model cache that notes when it is told to drop what it built.
class NotingCache : public models::ModelCache {
 public:
  NotingCache(std::string name, std::vector<std::string>& order) : name_(std::move(name)), order_(&order) {}
  void invalidate() override { order_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* order_;
};

// The manager a registry entry is, by its type.
std::string manager_name(const models::ModelCache& cache) {
  const std::type_index type(typeid(cache));
  if (type == typeid(upscale::UpscaleManager)) return "upscale";
  if (type == typeid(removebg::RemoveBgManager)) return "remove-bg";
  if (type == typeid(cutout::CutoutManager)) return "cutout";
  if (type == typeid(eraser::EraserManager)) return "eraser";
  if (type == typeid(whitebg::WhiteBgManager)) return "white-bg";
  if (type == typeid(outline::OutlineManager)) return "outline";
  if (type == typeid(subject::SubjectDetectManager)) return "subject";
  if (type == typeid(mosaic::FaceMosaicManager)) return "face-mosaic";
  return typeid(cache).name();
}

// Watches the order in which deletion visits the registry: after the managers the application
// registered, one noting cache per manager, named after it, so the notes follow the registry.
struct InvalidationWatch {
  explicit InvalidationWatch(App& app) {
    auto& registry = app.manager<models::ModelCacheRegistry>();
    std::vector<models::ModelCache*> registered(registry.caches().begin(), registry.caches().end());
    for (auto* cache : registered) notes.emplace_back(manager_name(*cache), order);
    for (auto& note : notes) registry.add(note);
  }
  std::vector<std::string> order;
  std::deque<NotingCache> notes;
};

// Model deletion's order; the face-mosaic manager holds no model file's cache and comes last, so
// idle eviction, which visits the same registry, keeps its order too (upscale, background
// removal, cutout, eraser, face mosaic).
const std::vector<std::string> kDropOrder = {"upscale", "remove-bg", "cutout",  "eraser",
                                             "white-bg", "outline",  "subject", "face-mosaic"};

TEST(ModelCommands, DeleteRemovesTheFilesThenEveryToolDropsItsCachesInOrder) {
  ModelTestApp t;
  InvalidationWatch watch(t.app());
  auto* order = &watch.order;
  const auto dir = t.models_dir();
  write_file(dir / "lama-fp16w.onnx", "model bytes");
  write_file(dir / "lama-fp16w.onnx.part", "partial");
  write_file(dir / "birefnet-lite-fp16-opset19.onnx", "another model");
  fs::create_directories(dir / ".coreml-cache");

  auto answer = t.call("delete_model", {{"modelId", kLama}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ((*answer)["id"], kLama);
  EXPECT_EQ((*answer)["installed"], false);
  EXPECT_EQ((*answer)["localPath"], nullptr);
  EXPECT_FALSE(fs::exists(dir / "lama-fp16w.onnx"));
  EXPECT_FALSE(fs::exists(dir / "lama-fp16w.onnx.part")) << "so the next download starts from the beginning";
  EXPECT_TRUE(fs::exists(dir / "birefnet-lite-fp16-opset19.onnx")) << "other models stay";
  EXPECT_TRUE(fs::exists(dir / ".coreml-cache"));
  EXPECT_EQ(*order, kDropOrder);

  // A model that is not installed: its status, and the caches are dropped all the same.
  order->clear();
  answer = t.call("delete_model", {{"modelId", "cutout-sam2.1-hiera-small-decoder"}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ((*answer)["installed"], false);
  EXPECT_EQ(*order, kDropOrder);
}

TEST(ModelCommands, DeleteFailuresTouchNothingFurther) {
  ModelTestApp t;
  InvalidationWatch watch(t.app());
  auto* order = &watch.order;
  EXPECT_EQ(t.call("delete_model", {{"modelId", "Eraser-big-lama-fp16w"}}).error(),
            "Unknown model id: Eraser-big-lama-fp16w");

  // Something that cannot be removed as a file stands under the model's name.
  const auto dir = t.models_dir();
  fs::create_directories(dir / "lama-fp16w.onnx" / "inside");
  write_file(dir / "lama-fp16w.onnx.part", "partial");
  EXPECT_EQ(t.call("delete_model", {{"modelId", kLama}}).error(), "failed to delete model file: Is a directory");
  EXPECT_TRUE(fs::exists(dir / "lama-fp16w.onnx.part")) << "the partial file is left as it was";
  EXPECT_TRUE(order->empty()) << "no cache dropped";
}

TEST(ModelCommands, ARunningDownloadShowsInTheListAndCannotBeDeleted) {
  const std::string body = random_bytes(64 * 1024);
  LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return HttpReply{.body = body, .hold_after = 100}; });
  ::setenv(models::kModelsUrlVariable, server.base_url().c_str(), 1);
  ModelTestApp t;
  InvalidationWatch watch(t.app());
  auto* order = &watch.order;
  const auto dir = t.models_dir();
  write_file(dir / "lama-fp16w.onnx", "the installed model");

  auto download = t.start("download_model", {{"modelId", kLama}});
  ASSERT_TRUE(server.wait_for_requests(1));
  EXPECT_EQ(server.requests()[0].target, "/models/lama-fp16w.onnx");

  auto list = t.call("list_models");
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 6u);
  for (const auto& entry : *list) {
    EXPECT_EQ(entry["downloading"], entry["id"] == kLama) << entry["id"];
  }
  EXPECT_EQ(list->back()["installed"], true) << "as it was before the transfer";
  EXPECT_EQ(list->back()["url"], server.url("/models/lama-fp16w.onnx"));

  EXPECT_EQ(t.call("download_model", {{"modelId", kLama}}).error(), "Model eraser-big-lama-fp16w is already downloading");
  EXPECT_EQ(t.call("delete_model", {{"modelId", kLama}}).error(), "Cannot delete model while it is downloading");
  EXPECT_TRUE(fs::exists(dir / "lama-fp16w.onnx"));
  // The server has the request; the client opens its partial file once the answer's head is in.
  for (int i = 0; i < 500 && !fs::exists(dir / "lama-fp16w.onnx.part"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(dir / "lama-fp16w.onnx.part"));
  EXPECT_TRUE(order->empty());

  EXPECT_EQ(t.call("cancel_model_download", {{"modelId", kLama}}), OJson(true));
  EXPECT_EQ(download.get().error(), "Download cancelled");
  EXPECT_EQ(t.call("cancel_model_download", {{"modelId", kLama}}), OJson(false)) << "nothing running any more";
  EXPECT_EQ(read_file(dir / "lama-fp16w.onnx"), "the installed model") << "a cancelled re-download keeps the model";
  ::unsetenv(models::kModelsUrlVariable);
}

TEST(ModelCommands, ADownloadIsVerifiedAgainstTheCompiledInDigest) {
  const std::string body = random_bytes(4096);  // not the real model: its digest cannot match
  LoopbackHttpServer server([&](const HttpRequest&, std::size_t) { return HttpReply{.body = body}; });
  ::setenv(models::kModelsUrlVariable, server.base_url().c_str(), 1);
  ModelTestApp t;
  auto answer = t.call("download_model", {{"modelId", "upscale-nomos-webphoto-realplksr-fp16"}});
  ::unsetenv(models::kModelsUrlVariable);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("SHA-256 verification failed (expected ")) << answer.error();
  EXPECT_FALSE(fs::exists(t.models_dir() / "4x-nomoswebphoto-realplksr-fp16.onnx"));
  EXPECT_FALSE(fs::exists(t.models_dir() / "4x-nomoswebphoto-realplksr-fp16.onnx.part"));
  EXPECT_EQ(t.events().phases(), (std::vector<std::string>{"downloading", "verifying", "error"}));
}

TEST(ModelCommands, TheModelsDirectory) {
  ModelTestApp t;
  const auto dir = t.models_dir();
  EXPECT_EQ(t.call("models_dir"), OJson(dir.string()));
  EXPECT_FALSE(fs::exists(dir)) << "models_dir creates nothing";

  // open_models_dir creates the folder and hands it to the desktop's opener as one argument.
  TempDir bin;
  const auto log = bin.path() / "args";
  write_file(bin.path() / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + log.string() + "'\n");
  ::chmod((bin.path() / "xdg-open").c_str(), 0755);
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", bin.path().c_str(), 1);
  auto opened = t.call("open_models_dir");
  EXPECT_EQ(opened, OJson(dir.string()));
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(read_file(log), "1\n" + dir.string() + "\n");

  write_file(bin.path() / "xdg-open", "#!/bin/sh\nexit 4\n");
  EXPECT_EQ(t.call("open_models_dir").error(), "Finder could not open " + dir.string());
  fs::remove(bin.path() / "xdg-open");
  EXPECT_EQ(t.call("open_models_dir").error(), "cannot open Finder: No such file or directory");
  ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace velmora::test
