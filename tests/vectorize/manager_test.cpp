// The preview store: path and text change together, only for a preview asked for later than the
// stored one and than the last clearing; superseded files do not stay behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vectorize/manager.h"

namespace velmora::vectorize {
namespace {

struct PreviewStore : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vectorize-store-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path file(const char* name) {
    std::ofstream(dir / name) << name;
    return dir / name;
  }
};

TEST_F(PreviewStore, OutOfOrderFinishKeepsTheNewerAndClearingDropsThoseInFlight) {
  VectorizeManager m;
  const auto older = m.begin_preview(), newer = m.begin_preview();
  EXPECT_TRUE(m.store_preview(newer, file("b.svg"), "B"));
  EXPECT_FALSE(m.store_preview(older, file("a.svg"), "A"));
  EXPECT_EQ(m.last_svg(), "B");
  EXPECT_EQ(m.preview_path(), dir / "b.svg");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.svg"));

  const auto next = m.begin_preview();
  EXPECT_TRUE(m.store_preview(next, file("c.svg"), "C"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.svg"));

  const auto in_flight = m.begin_preview();
  m.clear_preview();
  EXPECT_FALSE(std::filesystem::exists(dir / "c.svg"));
  EXPECT_EQ(m.last_svg(), std::nullopt);
  EXPECT_FALSE(m.store_preview(in_flight, file("d.svg"), "D"));
  EXPECT_EQ(m.preview_path(), std::nullopt);
  EXPECT_TRUE(m.store_preview(m.begin_preview(), file("e.svg"), "E"));
  EXPECT_EQ(m.last_svg(), "E");
  m.clear_preview();
  m.clear_preview();  // nothing stored: nothing to delete, no failure
  EXPECT_EQ(m.preview_path(), std::nullopt);
}

}  // namespace
}  // namespace velmora::vectorize
