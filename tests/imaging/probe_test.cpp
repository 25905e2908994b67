// Probing: the records of probe_images for a mixed folder, and header readers that reach past
// the first bytes of a file without reading all of it, checked against reading it whole.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "fixtures.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/probe.h"
#include "support/png_file.h"
#include "support/test_app.h"
#include "support/unreadable_sources.h"

namespace velmora::imaging {
namespace {

namespace fs = std::filesystem;
using test::fixture;

// Answers 0 when stat fails. The folder entry below needs it because std::filesystem::file_size
// has no portable result for a directory, while stat still reports a size.
std::uint64_t stat_size(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// The wanted records are written first and the request is built from them, so the answer has to
// match position by position. A path that fails takes its place in the list with an error text and
// does not end the call.
TEST(ProbeImages, OneRecordPerPathInOrderWithTheReasonBesideIt) {
  velmora::test::TestApp app;
  const std::string missing = (app.home() / "missing.jpg").string();
  const fs::path dir_named_png = app.home() / "folder.png";
  fs::create_directories(dir_named_png);
  auto size = [](const std::string& name) { return fs::file_size(fixture(name)); };
  auto record = [](const std::string& path, const std::string& name, std::uint64_t bytes, std::uint32_t w,
                   std::uint32_t h, OJson format, std::uint32_t pages, int depth, bool alpha, OJson error) {
    return OJson{{"path", path}, {"name", name},   {"sizeBytes", bytes}, {"width", w},   {"height", h},
                 {"format", format}, {"pages", pages}, {"bitDepth", depth}, {"hasAlpha", alpha}, {"error", error}};
  };
  const std::string rotated = fixture("orient-6.jpg").string();
  // Failed records keep zeros for the picture fields, but sizeBytes is still the real size when
  // the file exists. The format is independent of success: text.png and the folder both say "png"
  // although neither decodes, while the GIF has null. The rotated JPEG stands first among the good
  // files and again at the end, so a repeated path must get its own full record.
  const OJson want = OJson::array({
      record(missing, "missing.jpg", 0, 0, 0, nullptr, 0, 0, false,
             "cannot read " + missing + ": No such file or directory"),
      record(fixture("text.png").string(), "text.png", size("text.png"), 0, 0, "png", 0, 0, false,
             "cannot decode image: unknown or unsupported image format"),
      record(rotated, "orient-6.jpg", size("orient-6.jpg"), 48, 32, "jpeg", 1, 8, false, nullptr),  // stored 32 × 48
      record(fixture("anim.gif").string(), "anim.gif", size("anim.gif"), 0, 0, nullptr, 0, 0, false,
             "unsupported image format: com.compuserve.gif"),
      record(fixture("pages.tif").string(), "pages.tif", size("pages.tif"), 16, 12, "tiff", 3, 8, false, nullptr),
      record(fixture("palette.png").string(), "palette.png", size("palette.png"), 16, 8, "png", 1, 8, true, nullptr),
      record(fixture("rgb16.png").string(), "rgb16.png", size("rgb16.png"), 20, 10, "png", 1, 16, false, nullptr),
      record(dir_named_png.string(), "folder.png", stat_size(dir_named_png), 0, 0, "png", 0, 0, false,
             "cannot open image: " + dir_named_png.string()),
      record(rotated, "orient-6.jpg", size("orient-6.jpg"), 48, 32, "jpeg", 1, 8, false, nullptr),
  });
  Json paths = Json::array();
  for (const auto& r : want) paths.push_back(r["path"].get<std::string>());
  auto answer = app.call("probe_images", Json{{"paths", paths}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(), want.dump());  // keys in their documented order, values exact

  // No paths is a valid request that answers an empty array, not an error.
  answer = app.call("probe_images", Json{{"paths", Json::array()}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, OJson::array());
}

// Only the text of the path matters here, as the /missing entries show. A trailing slash or "/."
// is dropped before the last component is taken, so "/missing/sub/." gives "sub". Where nothing
// usable remains, as for "/" or "photos/..", the path itself is the name.
TEST(ProbeImages, NameIsTheLastComponentOrTheWholePath) {
  const std::pair<std::string, std::string> cases[] = {
      {"/", "/"},         {".", "."},           {"photos/..", "photos/.."}, {"/missing/IMG_1.HEIC", "IMG_1.HEIC"},
      {"/missing/sub/", "sub"}, {"/missing/sub/.", "sub"}, {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(probe_image_file(path).name, name) << path;
}

// Works on its own copy of the PNG, which must end with IEND and have nothing after it.
Bytes with_png_chunk_before_iend(Bytes png, const char* type, const Bytes& data) {
  const Bytes chunk = velmora::test::png_chunk(type, data);
  // An IEND chunk is 12 bytes: 4 of length, 4 of type, no data and 4 of CRC. Inserting 12 bytes
  // before the end therefore puts the new chunk after the image data and keeps IEND last.
  png.insert(png.end() - 12, chunk.begin(), chunk.end());
  return png;
}

// Random bytes barely compress, which is what makes the encoded files large: 300 × 200 pixels of 4
// bytes are 240,000 bytes before encoding. The fixed seed gives the same picture on each run, and
// alpha is random too.
RgbaImage grain(std::uint32_t w, std::uint32_t h) {
  std::mt19937 rng(5);
  RgbaImage image = RgbaImage::uninitialised(w, h);
  for (auto& b : image.pixels) b = static_cast<std::uint8_t>(rng());
  return image;
}

// Metadata past the first 64 KiB: the probe of the path reads what it needs and must tell what
// a reader of the whole file tells.
TEST(ProbeImages, MetadataPastTheFirstBytesIsFound) {
  const RgbaImage noise = grain(300, 300);
  // Takes the first 270,000 of the 360,000 RGBA bytes as RGB. The channels no longer line up with
  // the source, which does not matter for noise.
  const RgbImage noise_rgb{300, 300, PixelBytes(noise.pixels.begin(), noise.pixels.begin() + 300 * 300 * 3)};
  struct Case {
    std::string name;
    Bytes bytes;
    // The width expected after orientation is applied, so a 400 × 300 picture with orientation 6
    // is listed as 300.
    std::uint32_t width, frames;
  };
  // Each entry puts something the probe reports, or must step over, beyond the first read. The
  // 300,000 profile bytes cannot fit in one JPEG segment, whose length field has 16 bits, so they
  // take at least five.
  std::vector<Case> cases = {
      // Orientation 6 in an eXIf chunk after 240 KB of image data: 300 × 200 shown as 200 × 300.
      {"trailing-exif.png", with_png_chunk_before_iend(encode_png_bytes(grain(300, 200)).value(), "eXIf", test::exif_block(6)), 200, 1},
      {"trailing-exif.webp", encode_webp_bytes(grain(400, 300), 95, std::nullopt, test::exif_block(6)).value(), 300, 1},
      {"big-profile.jpg", encode_jpeg_bytes(noise_rgb, 80, Bytes(300'000, 7)).value(), 300, 1},
      {"pages-big.tif", test::read_bytes(fixture("pages-big.tif")), 200, 3},
      {"anim-big.webp", test::read_bytes(fixture("anim-big.webp")), 200, 3},
  };
  // Joins the list only when a HEIC could be made; the other formats are checked either way.
  if (auto heic = test::heic_halves(800, 600, 1, true)) cases.push_back({"grain.heic", std::move(*heic), 800, 1});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 64u << 10) << "the fixture must reach past the first read";
    const fs::path path = test::fixture_dir() / ("beyond-" + c.name);
    test::write_bytes(path, c.bytes);
    auto by_path = probe_image_path(path.string());
    auto whole = probe_image_bytes(c.bytes);
    ASSERT_TRUE(by_path) << by_path.error();
    ASSERT_TRUE(whole) << whole.error();
    // The fixed numbers come first because agreement between the two probes is not enough: both
    // could miss the orientation or the later frames and still be equal.
    EXPECT_EQ(by_path->oriented_width, c.width);
    EXPECT_EQ(by_path->frame_count, c.frames);
    EXPECT_EQ(by_path->oriented_width, whole->oriented_width);
    EXPECT_EQ(by_path->oriented_height, whole->oriented_height);
    EXPECT_EQ(by_path->orientation, whole->orientation);
    EXPECT_EQ(by_path->frame_count, whole->frame_count);
    EXPECT_EQ(by_path->has_alpha, whole->has_alpha);
  }
}

// A TIFF header whose first directory lies far past what the header readers are given, so only
// a whole read could find it.
const Bytes kFarTiffHeader = {'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x3F};

TEST(ProbeImages, SourcesThatAreNoRegularFileAnswerAtOnce) {
  velmora::test::TempDir dir;
  // The order of this list matters, since the checks on probes[0] and probes[3] below pick their
  // sources by position.
  const auto cases = velmora::test::make_unreadable_sources(dir.path(), kFarTiffHeader);
  std::vector<std::string> paths;
  for (const auto& c : cases) paths.push_back(c.path);
  std::vector<ImageProbe> probes;
  // Probes all the sources in one call and leaves the records in probes. The test stops here on
  // failure, as the comparisons that follow need one record per source.
  ASSERT_TRUE(velmora::test::answers_without_a_writer<std::vector<ImageProbe>>(
      [&] { return probe_image_files(paths); }, probes, paths));
  ASSERT_EQ(probes.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // The over-size source is refused with its own reason, while the others fail at opening. In
    // both cases the width stays 0.
    const std::string want = c.label == "over-size" ? "cannot read " + c.path + ": " + c.reason : "cannot open image: " + c.path;
    EXPECT_EQ(probes[i].error, want) << c.label;
    EXPECT_EQ(probes[i].width, 0u) << c.label;
  }
  EXPECT_EQ(probes[0].format, SourceFormat::Jpeg) << "a folder named .jpg is shown by its extension";
  // The size is reported even though the file is refused, and it lies one byte over the limit.
  EXPECT_EQ(probes[3].size_bytes, velmora::kMaxSourceBytes + 1);

  // The thumbnail and decoding steps read through the same checks.
  for (const auto& c : cases) {
    // A Result must hold something before the call fills it, and a failure needs no image.
    Result<DecodedImage> decoded = fail("");
    ASSERT_TRUE(velmora::test::answers_without_a_writer<Result<DecodedImage>>(
        [&] { return decode_image_path_reduced(c.path, 64); }, decoded, paths))
        << c.label;
    EXPECT_FALSE(decoded) << c.label;
  }
}

}  // namespace
}  // namespace velmora::imaging
