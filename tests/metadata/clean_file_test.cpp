// The clean flow on real files: skips, save-as-new naming and refusal, in-place replacement.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "metadata/clean.h"
#include "metadata/tiff_builder.h"
#include "support/killed_mid_write.h"

namespace velmora::metadata {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Runs clean_file on real files and checks the reported outcome together with what is left on
// disk. The fixture gives each test an empty directory of its own, where write() places inputs,
// read() fetches bytes back and names() lists the entries. Inputs come from jpeg_with() and
// camera_jpeg(), and request() turns a pair of paths into a request whose mode and overwrite flag
// a test may then change. Comparing the whole directory listing is what reveals stray output or
// temporary files.
class CleanFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs apart, and remove_all clears what an
    // interrupted run with the same id left behind.
    dir_ = fs::temp_directory_path() / ("velmora-clean-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const Bytes& bytes) {
    const fs::path p = dir_ / name;
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before a caller uses the path.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
  }
  static Bytes read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a literal list.
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

Bytes jpeg_with(const Bytes& tiff) {
  Bytes f = {0xFF, 0xD8};
  append(f, jpeg_segment(0xE0, Bytes(14, 0)));
  append(f, exif_app1(tiff));
  append(f, jpeg_scan());
  return f;
}

Bytes camera_jpeg() {
  TiffLayout layout;
  layout.ifd0 = {ascii(0x010F, "Exampla")};
  return jpeg_with(tiff_block(layout));
}

ExifCleanRequest request(const fs::path& in, const fs::path& out) {
  ExifCleanRequest r;
  r.input = in.string();
  r.output = out.string();
  return r;
}

TEST_F(CleanFile, SkipsWriteNothing) {
  const auto clean = write("clean.jpg", jpeg_with(minimal_orientation_tiff(1)));
  auto r = request(clean, dir_ / "out.jpg");
  const auto already = clean_file(r);
  ASSERT_TRUE(already) << already.error();
  EXPECT_TRUE(already->skipped);
  EXPECT_EQ(already->skip_reason, ExifSkipReason::AlreadyClean);
  // A skip reports the input path as the output, because no new file exists.
  EXPECT_EQ(already->output, r.input);
  r = request(write("cam.jpg", camera_jpeg()), dir_ / "out.jpg");
  r.mode = ExifCleanMode::GpsOnly;
  // The camera JPEG carries a Make tag but no GPS data, so the GPS-only mode has nothing to do.
  EXPECT_EQ(clean_file(r)->skip_reason, ExifSkipReason::NoGpsFound);
  EXPECT_EQ(names(), (std::vector<std::string>{"cam.jpg", "clean.jpg"}));
}

TEST_F(CleanFile, SaveAsNewTakesTheNextFreeNameAndRefusesTheSource) {
  const auto src = write("a.jpg", camera_jpeg());
  // This occupies the requested name, which pushes the cleaned file to out-2.jpg.
  write("out.jpg", {1});
  const auto done = clean_file(request(src, dir_ / "out.jpg"));
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done->output, (dir_ / "out-2.jpg").string());
  EXPECT_EQ(done->bytes_out, read(dir_ / "out-2.jpg").size());
  EXPECT_EQ(done->metadata_removed_bytes, done->bytes_in - done->bytes_out);
  fs::create_symlink(src, dir_ / "link.jpg");
  EXPECT_EQ(clean_file(request(src, dir_ / "." / "a.jpg")).error(), "refusing to overwrite the source file in save-as-new mode");
  // The link has a different name but leads to the source, so comparing path strings would not
  // catch it.
  EXPECT_EQ(clean_file(request(src, dir_ / "link.jpg")).error(), "refusing to overwrite the source file in save-as-new mode");
  EXPECT_EQ(read(src), camera_jpeg());
}

TEST_F(CleanFile, InPlaceReplacesTheRealFileKeepingItsMode) {
  const auto src = write("a.jpg", camera_jpeg());
  ::chmod(src.c_str(), 0640);
  fs::create_symlink(src, dir_ / "link.jpg");
  auto r = request(dir_ / "link.jpg", dir_ / "link.jpg");
  r.overwrite = true;
  const auto done = clean_file(r);
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(done->overwritten);
  EXPECT_EQ(done->output, r.input);
  // The link must survive: the file behind it gets replaced, not the link itself.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.jpg"));
  // The source has no orientation tag, so the Exif segment goes without a minimal one taking its
  // place.
  Bytes expected = {0xFF, 0xD8};
  append(expected, jpeg_segment(0xE0, Bytes(14, 0)));
  append(expected, jpeg_scan());
  EXPECT_EQ(read(src), expected);
  struct stat st {};
  ::stat(src.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.jpg", "link.jpg"}));
}

// Killed while the cleaned file is being written: the source stays and no temporary file is left.
TEST_F(CleanFile, AKillDuringAnInPlaceWriteLeavesNoTemporaryFile) {
  const auto src = write("a.jpg", camera_jpeg());
  auto r = request(src, src);
  r.overwrite = true;
  // SIGXFSZ is raised when a write would grow a file past the process's size limit, so the child
  // dies inside the write.
  EXPECT_EQ(test::run_killed_mid_write([&] { (void)clean_file(r); }), SIGXFSZ);
  EXPECT_EQ(names(), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(read(src), camera_jpeg());
}

TEST_F(CleanFile, BadInputFailsAndLeavesTheSource) {
  Bytes broken = {0xFF, 0xD8};
  append(broken, exif_app1(tiff_block({{ascii(0x010F, "Exampla")}})));
  append(broken, Bytes{0xFF, 0xDB, 0x00, 0x40, 1, 2});  // a segment running past the end
  const auto src = write("broken.jpg", broken);
  // Both modes must fail alike, and the listing below shows that neither leaves an out.jpg.
  for (bool overwrite : {false, true}) {
    auto r = request(src, dir_ / "out.jpg");
    r.overwrite = overwrite;
    EXPECT_EQ(clean_file(r).error(), "corrupt JPEG segment length");
  }
  EXPECT_EQ(read(src), broken);
  EXPECT_EQ(names(), std::vector<std::string>{"broken.jpg"});
  const auto missing = clean_file(request(dir_ / "none.jpg", dir_ / "out.jpg"));
  EXPECT_EQ(missing.error(), "cannot read " + (dir_ / "none.jpg").string() + ": No such file or directory");
}

}  // namespace
}  // namespace velmora::metadata
