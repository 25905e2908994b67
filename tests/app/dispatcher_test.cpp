/*
 * Checks how a command name becomes an answer: the lookup in the table, the binding of JSON
 * arguments, the thread a body runs on and the text of each failure. Apart from the first test,
 * each one builds its own TestApp, so no state passes from test to test. Commands mostly go in by
 * name through its `call`, which hands back the result; where a running batch is needed, the test
 * starts it directly on the app's manager and then cancels it by command. Errors are largely
 * compared word for word, so a changed text shows up here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/command_table.h"
#include "apps/velmora-invoke/describe/description.h"
#include "compress/manager.h"
#include "convert/manager.h"
#include "core/cancel.h"
#include "metadata/manager.h"
#include "mosaic/manager.h"
#include "resize/manager.h"
#include "rotate/manager.h"
#include "split/manager.h"
#include "support/test_app.h"
#include "watermark/manager.h"

namespace velmora::test {
namespace {

TEST(CommandTable, HoldsTheSystemsCommands) {
  const auto table = command_table();
  EXPECT_EQ(table.size(), 106u);
  // The set drops duplicates, so its size matching the table's proves that no name occurs twice.
  std::set<std::string_view> names;
  std::size_t sync = 0;
  for (const auto& spec : table) {
    names.insert(spec.name);
    if (spec.mode == CommandMode::Sync) ++sync;
    EXPECT_GE(spec.name.size(), 8u);
    EXPECT_LE(spec.name.size(), 27u);
    // Addresses are compared: the lookup must return the table's own entry, not an equal one from
    // somewhere else.
    EXPECT_EQ(find_command(spec.name), &spec) << spec.name;
  }
  EXPECT_EQ(names.size(), 106u);
  EXPECT_EQ(sync, 39u);
  // Near misses by case, a trailing space, a lost letter and an added one: the lookup is exact and
  // does not accept prefixes.
  for (std::string_view near : {"App_info", "app_info ", "file_met", "compress_imagez", "", "cancel_compress_"})
    EXPECT_EQ(find_command(near), nullptr) << near;
}

// A command declares its arguments exactly when this build has it, so --list and --describe tell
// the truth; a declared command reads its arguments through the record it is described by.
TEST(CommandTable, DeclaredArgumentsMarkTheCommandsThisBuildHas) {
  TestApp t;
  for (const auto& spec : command_table()) {
    const invoke::CommandDescription* about = invoke::description_of(spec);
    ASSERT_NE(about, nullptr) << spec.name;
    // A command with a shape is only described here, not run. One without a shape is called with
    // no arguments and must say it is unavailable, not complain about a missing key.
    if (about->shape) {
      EXPECT_TRUE(about->shape().is_object()) << spec.name;
      continue;
    }
    auto r = t.call(std::string(spec.name));
    ASSERT_FALSE(r) << spec.name;
    EXPECT_EQ(r.error(), std::string(spec.name) + " is not available in this build");
  }
  // Both pointers are followed unchecked, so use this only with names that are in the table and
  // have a shape.
  const auto shape_of = [](std::string_view name) { return invoke::description_of(*find_command(name))->shape(); };
  EXPECT_EQ(shape_of("compress_images").dump(),
            R"({"requests":[{"input":"path","output":"path","format":{"enum":["jpeg","png","webp","gif"]},)"
            R"("quality?":"u8","targetBytes?":"u64 | null","keepMetadata?":"boolean","overwrite?":"boolean"}]})");
  // A command without arguments still declares an empty object. With no shape at all it would
  // count as absent from this build.
  EXPECT_EQ(shape_of("cancel_compress").dump(), "{}");
}

TEST(Dispatcher, ArgumentErrorsAndUnknownNames) {
  TestApp t;
  struct Case {
    std::string command;
    Json args;
    std::string error;
  };
  // The name is looked up before the arguments are read, and the trailing space in "file_meta "
  // shows up as two spaces in the message. A missing path is reported even when maxEdge is given.
  // A wrong JSON type gives "invalid type", while -1 is an integer outside u32 and gives "invalid
  // value".
  const std::vector<Case> cases = {
      {"File_meta", Json::object(), "Command File_meta not found"},
      {"file_meta ", Json::object(), "Command file_meta  not found"},
      {"file_meta", Json::object(), "command file_meta missing required key path"},
      {"file_meta",
       {{"path", 5}},
       "invalid args `path` for command `file_meta`: invalid type: integer `5`, expected a string"},
      {"file_meta",
       {{"path", nullptr}},
       "invalid args `path` for command `file_meta`: invalid type: null, expected a string"},
      {"face_detect_image",
       {{"path", 5}},
       "invalid args `path` for command `face_detect_image`: invalid type: integer `5`, expected a string"},
      {"get_thumbnail", {{"maxEdge", 5}}, "command get_thumbnail missing required key path"},
      {"get_thumbnail",
       {{"path", "/x"}, {"maxEdge", -1}},
       "invalid args `maxEdge` for command `get_thumbnail`: invalid value: integer `-1`, expected u32"},
      {"delete_model",
       {{"modelId", true}},
       "invalid args `modelId` for command `delete_model`: invalid type: boolean `true`, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = t.call(c.command, c.args);
    ASSERT_FALSE(r) << c.command;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(Dispatcher, BytesPayloadFailsEveryBinding) {
  TestApp t;
  // The answer may come from another thread, so the callback fills a promise and the test waits on
  // its future. That wait also keeps the promise alive until the callback, which holds it by
  // reference, has stored the answer.
  std::promise<Result<OJson>> answered;
  // The final true marks a bytes payload. With it the empty object is not reported as a missing
  // path; the bytes error comes instead.
  Invocation call{"file_meta", Json::object(), nullptr, [&](Result<OJson> r) { answered.set_value(std::move(r)); },
                  true};
  dispatch(t.app(), std::move(call));
  EXPECT_EQ(answered.get_future().get().error(),
            "command file_meta expected a value for key path but the IPC call used a bytes payload");
}

TEST(Dispatcher, ExtraKeysAreIgnoredAndEachBatchCancelReachesOnlyItsOwnTool) {
  TestApp t;
  auto info = t.call("app_info", {{"unexpected", true}});
  ASSERT_TRUE(info) << info.error();
  // The WebKitGTK version depends on the machine, so it is taken from the answer itself.
  // Everything around it, including the key order, is compared exactly.
  EXPECT_EQ(info->dump(), R"({"name":"Velmora","version":"1.0.5","os":"linux","arch":"x86_64","webkitgtkVersion":)" +
                              OJson((*info)["webkitgtkVersion"]).dump() + "}");
  // Each file-batch tool's cancel command reaches its own tool's running batch and no other.
  App& app = t.app();
  struct Case {
    const char* cancel;
    std::function<RunGuard()> begin;
  };
  // Inspecting and cleaning metadata share a manager but hold separate runs, so each has a cancel
  // command and a row of its own.
  const Case cases[] = {
      {"cancel_compress", [&] { return app.manager<compress::CompressManager>().begin(); }},
      {"cancel_convert", [&] { return app.manager<convert::ConvertManager>().begin(); }},
      {"cancel_resize", [&] { return app.manager<resize::ResizeManager>().begin(); }},
      {"cancel_rotate", [&] { return app.manager<rotate::RotateManager>().begin(); }},
      {"cancel_watermark", [&] { return app.manager<watermark::WatermarkManager>().begin(); }},
      {"cancel_face_mosaic", [&] { return app.manager<mosaic::FaceMosaicManager>().begin_mosaic_batch(); }},
      {"cancel_split", [&] { return app.manager<split::SplitManager>().begin(); }},
      {"cancel_exif_inspect", [&] { return app.manager<metadata::MetadataManager>().inspect.begin(); }},
      {"cancel_exif_clean", [&] { return app.manager<metadata::MetadataManager>().clean.begin(); }},
  };
  // With nothing running, a cancel succeeds and answers false; it is not an error.
  for (const Case& c : cases) {
    auto r = t.call(c.cancel);
    ASSERT_TRUE(r) << c.cancel;
    EXPECT_EQ(*r, OJson(false)) << c.cancel;
  }
  for (const Case& c : cases) {
    // The guard keeps this batch running for one round of the loop. Its end also ends the run,
    // which the next round relies on when it expects false from the tool before it.
    const RunGuard run = c.begin();
    for (const Case& other : cases)
      EXPECT_EQ(*t.call(other.cancel), OJson(&other == &c)) << c.cancel << " ran, " << other.cancel;
    // Answering true is not enough; the flag that the running batch watches must be raised as
    // well.
    EXPECT_TRUE(is_cancelled(run.flag())) << c.cancel;
  }
}

Result<OJson> throwing_body(Call&) { throw std::runtime_error("boom"); }
// A thread id cannot go into JSON, so its hash stands in for it and is compared with the caller's
// own.
Result<OJson> thread_id_body(Call&) { return OJson(std::hash<std::thread::id>{}(std::this_thread::get_id())); }

TEST(Dispatcher, SyncRunsInlineAsyncOnTheRuntimeAndPanicsBecomeErrors) {
  TestApp t;
  // Static storage keeps the entries valid for as long as the app may refer to them.
  static constexpr CommandSpec extra[] = {{"boom_async", CommandMode::Async, &throwing_body},
                                          {"boom_sync", CommandMode::Sync, &throwing_body},
                                          {"where_async", CommandMode::Async, &thread_id_body},
                                          {"where_sync", CommandMode::Sync, &thread_id_body}};
  t.app().set_extra_commands(extra);
  const auto here = OJson(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  EXPECT_EQ(*t.call("where_sync"), here);
  EXPECT_NE(*t.call("where_async"), here);

  for (const char* name : {"boom_async", "boom_sync"}) {
    auto r = t.call(name);
    ASSERT_FALSE(r);
    // Only the start and the end are compared; the part between "task" and "panicked" is left
    // open.
    EXPECT_TRUE(r.error().starts_with("task ")) << r.error();
    EXPECT_TRUE(r.error().ends_with(" panicked with message \"boom\"")) << r.error();
  }
  EXPECT_TRUE(t.call("app_info")) << "the application keeps running after a panic";
}

TEST(FileMeta, NamesSizesAndDates) {
  TestApp t;
  const auto dir = t.home();
  const auto file = dir / "photo.jpg";
  // The temporary stream closes at the end of the statement, so all five bytes are on disk before
  // the file is read.
  std::ofstream(file) << "12345";
  std::filesystem::create_symlink(file, dir / "link.jpg");
  std::ofstream(dir / "old.png") << "x";
  // Both times lie one day before 1970. Milliseconds since then would be negative, so modifiedMs
  // is expected to be null and not a wrapped-round large number.
  struct utimbuf old_times {
    - 86400, -86400
  };
  ::utime((dir / "old.png").c_str(), &old_times);

  auto meta = t.call("file_meta", {{"path", (dir / "link.jpg").string()}});
  ASSERT_TRUE(meta) << meta.error();
  // The name is the link's own, while the size is that of the file it points to.
  EXPECT_EQ((*meta)["name"], "link.jpg");
  EXPECT_EQ((*meta)["sizeBytes"], 5) << "links are followed";
  EXPECT_TRUE((*meta)["modifiedMs"].is_number_unsigned());
  EXPECT_EQ(meta->begin().key(), "name");

  EXPECT_TRUE((*t.call("file_meta", {{"path", (dir / "old.png").string()}}))["modifiedMs"].is_null());
  EXPECT_EQ(t.call("file_meta", {{"path", (dir / "..").string()}}).error(),
            "Invalid file path: " + (dir / "..").string());
  // A path that does not exist reports the system's error first, although it too ends in ".." and
  // has no usable name.
  EXPECT_EQ(t.call("file_meta", {{"path", (dir / "missing" / "..").string()}}).error(), "No such file or directory");
  std::filesystem::create_directory(dir / "album");
  // Joined as text so that the closing "/." reaches the command. It is dropped when the name is
  // taken, which leaves "album", whereas "/" has nothing left to name.
  auto album = t.call("file_meta", {{"path", dir.string() + "/album/."}});
  ASSERT_TRUE(album) << album.error();
  EXPECT_EQ((*album)["name"], "album");
  EXPECT_EQ(t.call("file_meta", {{"path", "/"}}).error(), "Invalid file path: /");
}

}  // namespace
}  // namespace velmora::test
