// The cached session on a generated model: reuse while the file keeps its path and modification
// time, rebuild when either changes, a failed build passed on, and the two ways a
// session is dropped.
#include "models/cached_session.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <utility>

#include "core/cancel.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using models::CachedSession;
using models::InferenceSession;

// Copies the model so that a test can change the modification time without touching the shared
// fixture. An earlier copy of the same name is overwritten.
fs::path install_fixture(const fs::path& dir, const std::string& as) {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  const fs::path fixture =
      fs::path(source ? source : ".") / "tests/fixtures/models/generated/birefnet-lite-fp16-opset19.onnx";
  fs::create_directories(dir);
  fs::copy_file(fixture, dir / as, fs::copy_options::overwrite_existing);
  return dir / as;
}

// Counts how often the cache runs its build function. That function holds this object's address,
// so a Counted must not be copied or moved after construction.
struct Counted {
  int recipes = 0;
  CachedSession cache{[this](Ort::Env& env, const fs::path& model) {
    ++recipes;
    return InferenceSession::from_file(env, model, {});
  }};
  // The provider the body sees, or the build's error.
  Result<std::string> provider(const fs::path& model) {
    // The body hands the provider's name back by value, so nothing belonging to the session
    // outlives the call.
    return cache.use(model, [](InferenceSession&, const std::string& p) -> Result<std::string> { return p; });
  }
};

TEST(CachedSession, RebuiltWhenThePathOrTheModificationTimeChanges) {
  TempDir scratch;
  const auto a = install_fixture(scratch.path() / "m", "a.onnx");
  const auto b = install_fixture(scratch.path() / "m", "b.onnx");
  Counted c;
  EXPECT_EQ(c.provider(a), "CPU");
  EXPECT_EQ(c.provider(a), "CPU");
  EXPECT_EQ(c.recipes, 1);
  // Sets a time of 1000 seconds after the epoch, far from that of the fresh copy, so the change is
  // seen without waiting for the clock to move on.
  struct utimbuf times {
    1000, 1000
  };
  ASSERT_EQ(::utime(a.c_str(), &times), 0);
  ASSERT_TRUE(c.provider(a));
  EXPECT_EQ(c.recipes, 2);
  ASSERT_TRUE(c.provider(b));
  ASSERT_TRUE(c.provider(a));  // one session: the other path replaced it
  // Four runs so far: a, a with its new time, b, and a again after b had taken its place.
  EXPECT_EQ(c.recipes, 4);
  EXPECT_EQ(c.cache.builds(), 4u);

  auto missing = c.provider(scratch.path() / "m" / "gone.onnx");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("cannot load AI model ")) << missing.error();
  ASSERT_TRUE(c.provider(a));  // a failed build keeps the session it would have replaced
  EXPECT_EQ(c.recipes, 5);

  // A cancellable body's stop comes back as it is.
  auto stopped_body =
      c.cache.use(a, [](InferenceSession&, const std::string&) -> Cancellable<int> { return stopped(); });
  ASSERT_FALSE(stopped_body);
  EXPECT_TRUE(was_cancelled(stopped_body.error()));
  // A body that stops neither drops the session nor causes another build.
  EXPECT_EQ(c.recipes, 5);
}

// A limit of zero seconds makes any used session idle enough, and a limit of one hour makes none,
// so the outcome does not depend on how fast the test runs.
TEST(CachedSession, EvictedOnlyWhenIdleAndNotBusyAndDroppedByInvalidate) {
  TempDir scratch;
  const auto a = install_fixture(scratch.path() / "m", "a.onnx");
  Counted c;
  EXPECT_FALSE(c.cache.evict_if_idle(std::chrono::seconds(0), false)) << "nothing built yet";
  ASSERT_TRUE(c.provider(a));
  EXPECT_FALSE(c.cache.evict_if_idle(std::chrono::seconds(0), true)) << "never while the tool is busy";
  EXPECT_FALSE(c.cache.evict_if_idle(std::chrono::hours(1), false)) << "used just now";
  EXPECT_TRUE(c.cache.evict_if_idle(std::chrono::seconds(0), false));
  EXPECT_FALSE(c.cache.evict_if_idle(std::chrono::seconds(0), false)) << "the last use went with it";
  ASSERT_TRUE(c.provider(a));
  EXPECT_EQ(c.recipes, 2);
  c.cache.invalidate();
  // With a limit of zero and no busy tool, false can only mean that invalidate left nothing to
  // evict.
  EXPECT_FALSE(c.cache.evict_if_idle(std::chrono::seconds(0), false));
  ASSERT_TRUE(c.provider(a));
  EXPECT_EQ(c.recipes, 3);
}

TEST(SessionGroup, TheToolsClockDecidesAndEveryMemberGoesTogether) {
  TempDir scratch;
  const auto a = install_fixture(scratch.path() / "m", "a.onnx");
  Counted first, second;
  // The group keeps pointers to the caches, so both Counted objects are declared first and outlive
  // it.
  models::SessionGroup group{&first.cache, &second.cache};
  ASSERT_TRUE(first.provider(a));
  ASSERT_TRUE(second.provider(a));
  // Both members have been used by now, but their use does not start the group's clock; touch
  // does.
  EXPECT_FALSE(group.evict_if_idle(std::chrono::seconds(0), false)) << "the tool has not been used yet";
  group.touch();
  EXPECT_FALSE(group.evict_if_idle(std::chrono::seconds(0), true)) << "never while the tool is busy";
  EXPECT_FALSE(group.evict_if_idle(std::chrono::hours(1), false));
  // The members were used just now; the tool's clock alone decides.
  EXPECT_TRUE(group.evict_if_idle(std::chrono::seconds(0), false));
  // Eviction also clears the clock, so the group is back to its unused state and needs another
  // touch before it can be evicted again.
  EXPECT_FALSE(group.last_used());
  ASSERT_TRUE(first.provider(a));
  ASSERT_TRUE(second.provider(a));
  // Two builds for each member: the eviction dropped both sessions, not just one.
  EXPECT_EQ(first.recipes + second.recipes, 4);
  group.touch();
  group.invalidate();
  EXPECT_FALSE(group.last_used());
  ASSERT_TRUE(first.provider(a));
  EXPECT_EQ(first.recipes, 3);
}

TEST(CachedModel, AnEmbeddedSourceIsBuiltOnceAndAFailedBuildIsNotKept) {
  int built = 0;
  bool fail_next = true;
  models::CachedModel<int> cache{[&](Ort::Env&, const models::SessionSource& source) -> Result<int> {
    EXPECT_TRUE(source.is_embedded());
    // The exchange clears the flag as it reads it, so the first build fails before built is raised
    // and the next one succeeds with 1.
    if (std::exchange(fail_next, false)) return fail("cannot build");
    return ++built;
  }};
  const auto source = models::SessionSource::embedded("detector");
  auto value = [&] { return cache.use(source, [](int& v) -> Result<int> { return v; }); };
  EXPECT_EQ(value().error(), "cannot build");
  EXPECT_EQ(value(), 1);
  // Had the model been built again, the value would be 2. The count of 1 below also shows that the
  // failed attempt is not included.
  EXPECT_EQ(value(), 1);
  EXPECT_EQ(cache.builds(), 1u);
  // The two sources share the same text, but being embedded or a file is part of their identity.
  EXPECT_NE(source, models::SessionSource::file("detector"));
}

}  // namespace
}  // namespace velmora::test
