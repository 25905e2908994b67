/*
 * Runs GIF exports and previews through a manager that keeps track of the current job, and checks
 * what is left on disk after success, failure and cancellation. Starting a job cancels the one
 * before, and a job's guard ends its registration when destroyed. Exports must never replace a
 * source and must leave the work folder empty, while a new preview replaces the old one only once
 * it has succeeded.
 */
#include "gif/jobs.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "gif/gif_files.h"
#include "gif/parse.h"

namespace velmora::gif {
namespace {

namespace fs = std::filesystem;
using test::GifScratch;

TEST(GifManagerJobs, ANewJobCancelsTheOneBefore) {
  GifManager manager;
  EXPECT_FALSE(manager.cancel());
  // Held in an optional so that this guard can be destroyed while the second still lives.
  auto first = std::make_optional(manager.begin_job());
  const auto second = manager.begin_job();
  EXPECT_TRUE(is_cancelled(first->flag));
  EXPECT_FALSE(is_cancelled(second.flag));
  first.reset();  // the older guard leaves the newer job registered
  EXPECT_TRUE(manager.cancel());
  EXPECT_TRUE(manager.cancel());  // still registered while it winds down
  EXPECT_TRUE(is_cancelled(second.flag));
}

class GifJobs : public ::testing::Test {
 protected:
  // Must stay the first member: the paths and the input file below are made from its folder as
  // they are initialised.
  GifScratch scratch{"velmora-gif-jobs"};
  fs::path work = scratch.dir / "work";
  fs::path previews = scratch.dir / "previews";
  GifManager manager;
  fs::path input = scratch.write("in.gif", GifScratch::animation(4, 4, {10, 20}));
  GifEditParams params = [] {
    GifEditParams p;
    // The end index is inclusive, so 1 keeps frames 0 and 1. Their delays of 10 and 20 hundredths
    // make the 300 ms expected of the export.
    p.trim_end = 1;
    return p;
  }();
};

TEST_F(GifJobs, ExportWritesAFreeNameAndNeverTheSource) {
  GifExportRequest request{input.string(), {}, (scratch.dir / "out.gif").string(), params, false};
  const auto first = as_result(export_gif(request, work, manager));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->output, request.output);
  EXPECT_EQ(first->frame_count, 2u);
  EXPECT_EQ(first->duration_ms, 300u);
  EXPECT_EQ(first->bytes_in, fs::file_size(input));
  EXPECT_EQ(first->bytes_out, fs::file_size(request.output));
  // `overwrite` is false and the first output exists, so the name gets a number.
  const auto second = as_result(export_gif(request, work, manager));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->output, (scratch.dir / "out-2.gif").string());

  // A hard link and a path through `.` name the same file in other words, so comparing path text
  // would miss them. `overwrite` does not lift the refusal.
  fs::create_hard_link(input, scratch.dir / "link.gif");
  for (const auto& target : {input, scratch.dir / "link.gif", scratch.dir / "." / "in.gif"}) {
    request.output = target.string();
    request.overwrite = true;
    EXPECT_EQ(as_result(export_gif(request, work, manager)).error(), "refusing to overwrite a source GIF") << target;
  }
  // The output is still the last target of the loop; now the source is found through the list of
  // inputs.
  request.inputs = {input.string(), input.string()};
  request.input = "";
  EXPECT_EQ(as_result(export_gif(request, work, manager)).error(), "refusing to overwrite a source GIF");
  EXPECT_TRUE(GifScratch::entries(work).empty());
}

TEST_F(GifJobs, CancelMidExportKillsGifsicleAndLeavesNothing) {
  scratch.fake_gifsicle("sleep 30");
  GifExportRequest request{input.string(), {}, (scratch.dir / "out.gif").string(), params, false};
  // The loop below repeats until `cancel()` returns true, which happens only once the other thread
  // has registered its job.
  auto running = std::async(std::launch::async, [&] { return as_result(export_gif(request, work, manager)); });
  while (!manager.cancel()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto result = running.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "cancelled");
  EXPECT_FALSE(fs::exists(request.output));
  EXPECT_TRUE(GifScratch::entries(work).empty());
  EXPECT_FALSE(manager.cancel());  // the job's guard is gone
}

TEST_F(GifJobs, PreviewsReplaceEachOtherAndClearingTakesOnlyOurFiles) {
  const auto first = as_result(preview_gif(input.string(), {}, params, previews, manager));
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(parse_gif(*read_gif_bytes(first->output)));
  const auto second = as_result(preview_gif(input.string(), {}, params, previews, manager));
  ASSERT_TRUE(second) << second.error();
  EXPECT_FALSE(fs::exists(first->output));
  EXPECT_TRUE(fs::exists(second->output));

  // Left from an earlier run, and things that are not ours.
  const auto stale = scratch.write("previews/preview-1-7.gif", {1});
  const auto user_file = scratch.write("previews/notes.gif", {1});
  // Named much like a preview but outside the folder: neither clearing nor following the link may
  // remove it.
  const auto outside = scratch.write("keep-1-2.gif", {1});
  fs::create_symlink(outside, previews / "link-1-3.gif");
  manager.clear_previews();
  EXPECT_FALSE(fs::exists(second->output));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(user_file));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::is_symlink(previews / "link-1-3.gif"));
}

TEST_F(GifJobs, FailedPreviewKeepsTheEarlierOne) {
  const auto first = as_result(preview_gif(input.string(), {}, params, previews, manager));
  ASSERT_TRUE(first) << first.error();
  // Set only after the first preview was made, so just the second run fails.
  scratch.fake_gifsicle("echo 'bad option' >&2; exit 1");
  EXPECT_EQ(as_result(preview_gif(input.string(), {}, params, previews, manager)).error(), "bad option");
  EXPECT_TRUE(fs::exists(first->output));
}

}  // namespace
}  // namespace velmora::gif
