/*
 * Turns small PNG files in throwaway folders and checks what is left on disk as well as what the
 * call reports. Most tests write a picture, send a quarter-turn request through the file function
 * and read the result back; one calls the replacement step directly, and the last drives a whole
 * batch through the application's commands. Pictures are not square, so a quarter turn shows as
 * swapped sides: 30x20 becomes 20x30, and a second turn brings 30x20 back. Folder listings are
 * compared in full, so any leftover file fails a test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/paths.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "rotate/rotate.h"
#include "support/killed_mid_write.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields no bytes rather than an error, so a missing file shows up as
// a failed comparison.
imaging::Bytes read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the caller goes on.
void write(const fs::path& p, const imaging::Bytes& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A w × h PNG, red in its top-left quarter and grey elsewhere.
imaging::Bytes png_of(std::uint32_t w, std::uint32_t h) {
  auto image = imaging::RgbaImage::uninitialised(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t{y} * w + x) * 4];
      const bool corner = x < w / 2 && y < h / 2;
      p[0] = corner ? 255 : 90, p[1] = p[2] = 90, p[3] = 255;
    }
  return *imaging::encode_png_bytes(image);
}

// A file that does not decode gives 0x0, which matches no expected size and so fails the
// comparison instead of stopping the run.
std::pair<std::uint32_t, std::uint32_t> size_of(const fs::path& p) {
  auto decoded = imaging::decode_image_bytes(read(p), false);
  return decoded ? std::pair(decoded->rgba.width, decoded->rgba.height) : std::pair(0u, 0u);
}

// Directory order is unspecified, hence the sort. Hidden names are listed too, so a temporary file
// starting with a dot would be seen.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

rotate::RotateRequest quarter_turn(const fs::path& in, const fs::path& out, bool overwrite) {
  rotate::RotateRequest r;
  r.input = in.string();
  r.output = out.string();
  r.rotate = 90;
  r.format = imaging::OutputFormat::Png;
  r.overwrite = overwrite;
  return r;
}

TEST(RotateFile, InPlaceReplacesTheRealFileKeepingItsModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path photo = dir.path() / "photo.png";
  write(photo, png_of(30, 20));
  ::chmod(photo.c_str(), 0600);

  auto direct = rotate::rotate_file(quarter_turn(photo, photo, true));
  ASSERT_TRUE(direct) << direct.error();
  EXPECT_TRUE(direct->overwritten);
  EXPECT_EQ(direct->output, photo.string());
  EXPECT_EQ(size_of(photo), std::pair(20u, 30u));
  // Read with lstat, which does not follow links, so the mode belongs to the file standing at that
  // name. The mask 07777 drops the file type and keeps the permission bits.
  struct stat st {};
  ::lstat(photo.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "a private photo stays private";

  // Through a link: the picture it points at is replaced, the link stays a link.
  const fs::path link = dir.path() / "link.png";
  fs::create_symlink(photo, link);
  // The source is named directly and the output by the link, so the two paths differ as text and
  // still have to be recognised as one file.
  auto through = rotate::rotate_file(quarter_turn(photo, link, true));
  ASSERT_TRUE(through) << through.error();
  EXPECT_TRUE(through->overwritten);
  // The answer repeats the path that was asked for, not the file the link leads to.
  EXPECT_EQ(through->output, link.string());
  EXPECT_TRUE(fs::is_symlink(link));
  // This is the second quarter turn of the same file, so the sides are back to 30x20.
  EXPECT_EQ(size_of(photo), std::pair(30u, 20u));
  ::lstat(photo.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link.png", "photo.png"})) << "no temporary file left";
}

// The last step of an in-place write fails (here the name has become a folder): the error names
// the file, what stands there is untouched and the written temporary file is gone.
TEST(RotateFile, AFailedReplacementLeavesTheTargetAndNoTemporaryFile) {
  TempDir dir;
  const fs::path taken = dir.path() / "photo.png";
  // A file cannot be renamed over a folder, which makes the final rename fail after the content
  // has been written.
  fs::create_directory(taken);
  write(taken / "keep.txt", {'k'});
  const auto bytes = png_of(4, 4);
  // Calling the replacement step directly leaves out reading and turning a source, so the error
  // can only come from the replacement.
  auto replaced = rotate::replace_in_place(resolve_path(taken.string()), bytes);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "cannot replace " + taken.string() + ": Is a directory");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"photo.png"})) << "no temporary file left";
  EXPECT_EQ(read(taken / "keep.txt"), (imaging::Bytes{'k'}));
}

// A process killed while it writes the replacement leaves the source as it was and nothing
// beside it: the new content has no name until the rename.
TEST(RotateFile, AKillDuringAnInPlaceWriteLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path photo = dir.path() / "photo.png";
  write(photo, png_of(300, 200));
  const auto before = read(photo);
  // SIGXFSZ is what a process gets for writing past its file size limit. Expecting it proves that
  // the run died inside a write; if the run had finished, the checks below would say nothing about
  // an interrupted one.
  EXPECT_EQ(run_killed_mid_write([&] { (void)rotate::rotate_file(quarter_turn(photo, photo, true)); }), SIGXFSZ);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"photo.png"}));
  EXPECT_EQ(read(photo), before);
}

TEST(RotateFile, AnOutputThatLeadsToTheSourceIsRefusedWithoutOverwrite) {
  TempDir dir;
  const fs::path photo = dir.path() / "photo.png";
  write(photo, png_of(30, 20));
  const auto before = read(photo);
  fs::create_hard_link(photo, dir.path() / "hard.png");
  fs::create_directory_symlink(dir.path(), dir.path() / "folder");
  fs::create_symlink(photo, dir.path() / "soft.png");

  // Five routes to one file: its own path, a hard link, a path through a linked folder, a symbolic
  // link and a path with a dot in it. Comparing the texts would catch only the first, and
  // resolving links would still miss the hard link, which is a separate name for the same inode.
  for (const fs::path& out : {photo, dir.path() / "hard.png", dir.path() / "folder" / "photo.png",
                              dir.path() / "soft.png", dir.path() / "." / "photo.png"}) {
    EXPECT_EQ(rotate::rotate_file(quarter_turn(photo, out, false)).error(), "refusing to overwrite the source image")
        << out;
  }
  // The refusal has to come before any write, since a write through any of these routes would
  // change the source.
  EXPECT_EQ(read(photo), before);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "hard.png", "photo.png", "soft.png"}));
}

TEST(RotateFile, BadRequestsFailBeforeAnythingIsWritten) {
  TempDir dir;
  const fs::path photo = dir.path() / "photo.png";
  write(photo, png_of(30, 20));
  const auto before = read(photo);
  // Writing in place is allowed here, so the bad angle alone has to keep the source from being
  // replaced.
  auto bad_angle = quarter_turn(photo, photo, true);
  bad_angle.rotate = 405;
  EXPECT_EQ(rotate::rotate_file(bad_angle).error(), "unsupported rotation angle: 45");
  auto bad_colour = quarter_turn(photo, dir.path() / "out.png", false);
  bad_colour.background = "blue";
  EXPECT_EQ(rotate::rotate_file(bad_colour).error(), "invalid background color: blue");
  auto missing = quarter_turn(dir.path() / "gone.png", dir.path() / "out.png", false);
  EXPECT_EQ(rotate::rotate_file(missing).error(),
            "cannot read " + (dir.path() / "gone.png").string() + ": No such file or directory");
  EXPECT_EQ(read(photo), before);
  // Also shows that out.png was not created by either request that named it.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"photo.png"}));
}

TEST(RotateFile, OverwritingAnotherFileIsNotAnInPlaceReplacement) {
  TempDir dir;
  const fs::path photo = dir.path() / "photo.png", other = dir.path() / "other.png";
  write(photo, png_of(30, 20));
  write(other, png_of(4, 4));
  auto r = rotate::rotate_file(quarter_turn(photo, other, true));
  ASSERT_TRUE(r) << r.error();
  // The flag tells whether the source itself was replaced, not whether some existing file was
  // written over.
  EXPECT_FALSE(r->overwritten);
  EXPECT_EQ(size_of(other), std::pair(20u, 30u));
  EXPECT_EQ(size_of(photo), std::pair(30u, 20u));
}

TEST(RotateBatch, ACancelStopsTheItemsNotYetStartedWithOneEventEach) {
  TestApp t;
  Json requests = Json::array();
  for (int i = 0; i < 30; ++i) {
    const fs::path in = t.home() / fmt::format("p{:02}.png", i);
    // A quarter turn makes 400x300 into 300x400, which is why finished items report a width of
    // 300.
    write(in, png_of(400, 300));
    requests.push_back({{"input", in.string()}, {"output", (t.home() / "out" / in.filename()).string()},
                        {"rotate", 90}, {"format", "png"}});
  }
  std::atomic<bool> cancelled{false};
  // Registered before the batch starts so that the first event is not missed. The exchange lets
  // exactly one event send the cancel, even if events arrive from several threads. The cancel is
  // called while the batch is still running, so it must not wait for the batch to end.
  t.events().on_event([&](std::string_view, const OJson&) {
    if (!cancelled.exchange(true)) {
      EXPECT_EQ(t.call("cancel_rotate"), OJson(true));
    }
  });
  auto answer = t.call("rotate_images", Json{{"requests", requests}});
  ASSERT_TRUE(answer) << answer.error();
  // Cancelled items keep their place: the answer has one entry per request, in request order.
  ASSERT_EQ(answer->size(), 30u);
  std::size_t done = 0, stopped = 0;
  for (std::size_t i = 0; i < 30; ++i) {
    const auto& item = (*answer)[i];
    EXPECT_EQ(item["index"], i);
    if (item["cancelled"].get<bool>()) {
      ++stopped;
      // A cancelled item is neither a success nor a failure, so both fields are null.
      EXPECT_TRUE(item["outcome"].is_null() && item["error"].is_null());
    } else {
      ++done;
      EXPECT_EQ(item["outcome"]["width"], 300);
    }
  }
  EXPECT_GE(done, 1u);
  // The bound is loose on purpose of timing: up to ten of the thirty may finish before the cancel
  // takes hold.
  EXPECT_GE(stopped, 20u) << "at most three workers had started before the cancel";
  // One event for each item, the cancelled ones included, so a progress count still reaches the
  // total.
  EXPECT_EQ(t.events().payloads("velmora://rotate-progress").size(), 30u);
  EXPECT_EQ(t.call("cancel_rotate"), OJson(false)) << "the registration ended with the batch";
}

}  // namespace
}  // namespace velmora::test
