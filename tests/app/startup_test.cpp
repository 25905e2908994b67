/*
 * Checks application start-up piece by piece: the order in which managers enter the state
 * registry, the thread on which the configuration is built, the refusal of broken configuration
 * documents, and the shared inference environment. Each test calls the real functions and builds
 * its own input, so no fixture passes state between them. The inference environment is the
 * exception, because it belongs to the process and stays built after its test ends.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeindex>

#include "compress/manager.h"
#include "convert/manager.h"
#include "cutout/manager.h"
#include "eraser/manager.h"
#include "gif/manager.h"
#include "metadata/manager.h"
#include "mockup/manager.h"
#include "models/manager.h"
#include "models/model_caches.h"
#include "models/ort_env.h"
#include "mosaic/manager.h"
#include "outline/manager.h"
#include "pipeline/manager.h"
#include "removebg/manager.h"
#include "rename/manager.h"
#include "resize/manager.h"
#include "rotate/manager.h"
#include "split/manager.h"
#include "subject/manager.h"
#include "support/test_app.h"
#include "upscale/manager.h"
#include "vectorize/manager.h"
#include "watermark/manager.h"
#include "whitebg/manager.h"

namespace velmora::test {
namespace {

TEST(Startup, RegistersTheManagersInOrder) {
  StateRegistry state;
  register_managers(state);
  const std::vector<std::type_index> expected = {
      typeid(compress::CompressManager), typeid(convert::ConvertManager),       typeid(resize::ResizeManager),
      typeid(rotate::RotateManager),     typeid(watermark::WatermarkManager),   typeid(split::SplitManager),
      typeid(metadata::MetadataManager), typeid(subject::SubjectDetectManager), typeid(models::ModelManager),
      typeid(upscale::UpscaleManager),   typeid(removebg::RemoveBgManager),     typeid(cutout::CutoutManager),
      typeid(eraser::EraserManager),     typeid(mosaic::FaceMosaicManager),     typeid(vectorize::VectorizeManager),
      typeid(gif::GifManager),           typeid(rename::RenameManager),         typeid(whitebg::WhiteBgManager),
      typeid(outline::OutlineManager),   typeid(mockup::MockupManager),         typeid(pipeline::PipelineManager),
      typeid(models::ModelCacheRegistry)};
  EXPECT_EQ(state.registration_order(), expected);
  // The order check comes first because this call tries to add a second SplitManager; the false
  // result shows that the duplicate was turned away.
  EXPECT_FALSE(state.manage<split::SplitManager>()) << "a type is registered once";
}

TEST(Startup, ConfigurationIsBuiltOnAnEightMebibyteThread) {
  auto context = build_context_on_config_thread([] {
    // Deep enough to overflow a small default stack, not 8 MiB.
    volatile char big[4 * 1024 * 1024];
    // Writing to both ends makes the array really occupy the stack, and volatile keeps the
    // compiler from dropping the writes. The 4 MiB take half of an 8 MiB stack.
    big[0] = 1;
    big[sizeof big - 1] = big[0];
    return build_app_context();
  });
  EXPECT_EQ(context.product_name, "Velmora");
  EXPECT_EQ(context.identifier, "app.velmora.desktop");
  EXPECT_EQ(context.main_window.label, "main");
  EXPECT_EQ(context.main_window.width, 1360u);
  EXPECT_FALSE(context.main_window.visible);
}

TEST(StartupDeathTest, APanicWhileBuildingTheConfigurationExitsWith101) {
  // The statement runs in a child process, so its exit does not end the test run. The lambda needs
  // its written return type, since a body that only throws would deduce void.
  EXPECT_EXIT(build_context_on_config_thread([]() -> AppContext { throw std::runtime_error("broken"); }),
              ::testing::ExitedWithCode(101), "panicked during creation: broken");
}

TEST(Startup, BrokenConfigurationDocumentsAreRefused) {
  EXPECT_EQ(read_app_context(R"({"productName":"Velmora"})").error(), "missing field `version`");
  EXPECT_EQ(read_app_context(R"({"version":"1","version":"2"})").error(), "duplicate field `version`");
}

TEST(Inference, SharedEnvironmentIsBuiltOnceOnDemand) {
  auto first = models::shared_ort_environment();
  ASSERT_TRUE(first) << first.error();
  Result<Ort::Env*> others[4];
  std::vector<std::thread> threads;
  // Each thread writes to its own array element, so the results need no lock; they are read only
  // after the joins.
  for (auto& r : others) threads.emplace_back([&r] { r = models::shared_ort_environment(); });
  for (auto& th : threads) th.join();
  for (auto& r : others) EXPECT_EQ(*r, *first);
}

}  // namespace
}  // namespace velmora::test
