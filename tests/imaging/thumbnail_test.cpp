// Thumbnails: upright, reduced and in sRGB as Pillow (the independent reader) reduces the same
// sources; the cache key and names; the small-source rule; the refusals with their texts.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <sstream>

#include "core/json.h"
#include "fixtures.h"
#include "imaging/decode.h"
#include "imaging/thumbnail.h"
#include "support/test_app.h"

namespace velmora::imaging {
namespace {

namespace fs = std::filesystem;
using test::fixture;
using velmora::test::TempDir;

std::string source_dir() {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  return source ? source : ".";
}

// Pillow's view of each thumbnail beside its own reduction of the source (thumbnail_check.py).
std::vector<Json> pillow_check(const std::vector<std::pair<fs::path, fs::path>>& pairs) {
  std::vector<std::string> argv = {"/usr/bin/python3", source_dir() + "/tests/imaging/thumbnail_check.py"};
  for (const auto& [source, thumbnail] : pairs) argv.insert(argv.end(), {source.string(), thumbnail.string()});
  std::vector<Json> out;
  std::istringstream lines(test::run_tool(argv));
  for (std::string line; std::getline(lines, line);) out.push_back(Json::parse(line));
  return out;
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Thumbnail, UprightReducedAndLikePillowsOwnReduction) {
  struct Case {
    const char* name;
    std::uint32_t edge;
    const char* format;  // of the thumbnail, as Pillow reads it
    std::uint32_t width, height;
    const char* upright = nullptr;  // what Pillow reduces instead of the source, when it cannot turn it
  };
  const Case cases[] = {
      {"thumb.jpg", 360, "JPEG", 360, 240},            // libjpeg's 1/2 scale, then areas
      {"thumb-rot6.jpg", 360, "JPEG", 360, 240},       // stored 800 × 1200, orientation 6
      {"small-rot6.jpg", 360, "JPEG", 300, 200},       // turned, never enlarged
      {"thumb-cmyk.jpg", 200, "JPEG", 200, 133},       // Adobe CMYK
      {"thumb.png", 360, "JPEG", 360, 240},            // opaque PNG: a JPEG thumbnail
      {"thumb-interlaced.png", 360, "JPEG", 360, 240}, // Adam7: decoded whole, then reduced
      {"thumb-grey16.png", 200, "JPEG", 200, 133},     // 16-bit grey, row by row
      {"thumb-alpha.png", 360, "PNG", 360, 240},       // transparency keeps a PNG
      {"thumb.webp", 360, "JPEG", 360, 240},           // libwebp's scaler
      {"thumb-alpha.webp", 360, "PNG", 360, 240},
      {"thumb.tif", 360, "JPEG", 360, 240},            // LZW strips of 18 rows, the last one short
      {"thumb-tiled.tif", 1000, "JPEG", 1000, 667},    // 64 × 64 tiles, the edge ones cut
      // Small, but TIFF always gets a thumbnail; Pillow 9.4 turns TIFF orientations wrongly, so
      // the upright picture stands in for it.
      {"orient-6.tif", 360, "JPEG", 48, 32, "orient-1.tif"},
  };
  TempDir cache;
  std::vector<std::pair<fs::path, fs::path>> made;
  for (const auto& c : cases) {
    auto thumbnail = imageio::generate_thumbnail(fixture(c.name).string(), cache.path(), c.edge);
    ASSERT_TRUE(thumbnail) << c.name << ": " << thumbnail.error();
    EXPECT_EQ(thumbnail->parent_path(), cache.path()) << c.name;
    made.emplace_back(fixture(c.upright ? c.upright : c.name), *thumbnail);
  }
  const auto seen = pillow_check(made);
  ASSERT_EQ(seen.size(), std::size(cases)) << "Pillow could not read every thumbnail";
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(seen[i]["format"], c.format);
    EXPECT_EQ(seen[i]["width"], c.width);
    EXPECT_EQ(seen[i]["height"], c.height);
    // Lossy JPEG thumbnails of smooth pictures stay within a few levels of Pillow's reduction on
    // the whole, and their worst row (a sharp colour edge under chroma subsampling) within 20; a
    // wrong turn, mirror or colour, or a band left out, is a hundred levels off.
    EXPECT_LE(seen[i]["meanDiff"].get<double>(), 2.5) << "mean difference from Pillow's reduction";
    EXPECT_LE(seen[i]["worstRowDiff"].get<double>(), 20.0) << "worst row's difference from Pillow's reduction";
  }
  for (const auto& name : listing(cache.path())) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

TEST(Thumbnail, HeicIsReducedUpright) {
  const auto heic = test::heic_halves(640, 320, 6 /* rotate 90° clockwise */);
  if (!heic) GTEST_SKIP() << "no HEVC encoder in libheif";
  TempDir dir;
  const fs::path source = dir.path() / "halves.heic";
  test::write_bytes(source, *heic);
  auto made = imageio::generate_thumbnail(source.string(), dir.path() / "cache", 100);
  ASSERT_TRUE(made) << made.error();
  auto thumb = decode_image_bytes(test::read_bytes(*made), false);
  ASSERT_TRUE(thumb) << thumb.error();
  ASSERT_EQ(thumb->rgba.width, 50u);
  ASSERT_EQ(thumb->rgba.height, 100u);
  // Turned 90° clockwise, the red left half is now the top half.
  const std::uint8_t* top = thumb->rgba.pixels.data() + (20 * 50 + 25) * 4;
  const std::uint8_t* bottom = thumb->rgba.pixels.data() + (80 * 50 + 25) * 4;
  EXPECT_GT(top[0], 150);
  EXPECT_LT(top[2], 100);
  EXPECT_GT(bottom[2], 150);
}

TEST(Thumbnail, TheEdgeIsClampedAndPartOfTheKey) {
  velmora::test::TestApp app;
  const std::string source = fixture("thumb.jpg").string();
  auto thumbnail = [&](std::optional<Json> edge) {
    Json args{{"path", source}};
    if (edge) args["maxEdge"] = *edge;
    auto answer = app.call("get_thumbnail", args);
    EXPECT_TRUE(answer) << answer.error();
    return answer ? answer->get<std::string>() : std::string();
  };
  auto size = [](const std::string& path) {
    auto props = probe_image_path(path);
    return props ? std::pair(props->width, props->height) : std::pair(0u, 0u);
  };
  const std::string standard = thumbnail(std::nullopt);
  EXPECT_EQ(fs::path(standard).parent_path(), app.home() / "cache" / "app.velmora.desktop" / "thumbnails");
  EXPECT_EQ(size(standard), std::pair(360u, 240u));
  EXPECT_EQ(thumbnail(Json(nullptr)), standard);
  EXPECT_EQ(thumbnail(10), thumbnail(64));
  EXPECT_EQ(size(thumbnail(10)), std::pair(64u, 43u));
  EXPECT_NE(thumbnail(100), thumbnail(101));
  EXPECT_EQ(thumbnail(5000), thumbnail(1024));
  EXPECT_EQ(size(thumbnail(5000)), std::pair(1024u, 683u));
}

TEST(Thumbnail, KeyIsTheDigestOfPathLengthTimeAndEdge) {
  TempDir dir;
  const fs::path source = dir.path() / "photo.jpg", cache = dir.path() / "cache";
  fs::copy_file(fixture("thumb.jpg"), source);
  // The key as Python's hashlib makes it from the same file's identity.
  const std::string script =
      "import hashlib, os, struct, sys\n"
      "p = sys.argv[1]; st = os.stat(p)\n"
      "m = p.encode() + b'|' + struct.pack('<Q', st.st_size) + st.st_mtime_ns.to_bytes(16, 'little') + struct.pack('<I', 360)\n"
      "print(hashlib.sha256(m).hexdigest()[:24], end='')\n";
  const std::string key = test::run_tool({"/usr/bin/python3", "-c", script, source.string()});
  ASSERT_EQ(key.size(), 24u);
  auto made = imageio::generate_thumbnail(source.string(), cache, 360);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, cache / (key + ".jpg"));

  // A hit answers the same file without writing anything.
  const auto written = fs::last_write_time(*made);
  EXPECT_EQ(imageio::generate_thumbnail(source.string(), cache, 360).value_or(""), *made);
  EXPECT_EQ(fs::last_write_time(*made), written);
  EXPECT_EQ(listing(cache), std::vector<std::string>{key + ".jpg"});

  // A new modification time is a new key; the old thumbnail stays until pruning.
  struct utimbuf later {1'800'000'000, 1'800'000'000};
  ASSERT_EQ(::utime(source.c_str(), &later), 0);
  auto remade = imageio::generate_thumbnail(source.string(), cache, 360);
  ASSERT_TRUE(remade) << remade.error();
  EXPECT_NE(*remade, *made);
  EXPECT_EQ(listing(cache).size(), 2u);
}

TEST(Thumbnail, SmallUprightSourcesAndGifsAreTheirOwnThumbnail) {
  struct Case {
    const char* name;
    std::uint32_t edge;
    const char* answer;  // "self", or the extension of a cached thumbnail
  };
  const Case cases[] = {
      {"small.png", 360, "self"},     {"small.webp", 360, "self"},   {"small.png", 300, "self"},
      {"small.png", 100, ".jpg"},     {"small-alpha.png", 100, ".png"}, {"anim.GIF", 64, "self"},
      {"anim.gif", 1024, "self"},
  };
  TempDir cache;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.edge));
    const std::string source = fixture(c.name).string();
    auto made = imageio::generate_thumbnail(source, cache.path() / "thumbnails", c.edge);
    ASSERT_TRUE(made) << made.error();
    if (std::string(c.answer) == "self") {
      EXPECT_EQ(made->string(), source);
    } else {
      EXPECT_EQ(made->extension(), c.answer);
      EXPECT_EQ(made->stem().string().size(), 24u);
    }
  }
  EXPECT_EQ(listing(cache.path() / "thumbnails").size(), 2u) << "only the two reduced sources wrote a file";
}

TEST(Thumbnail, RefusalsNameTheirReason) {
  TempDir dir;
  const fs::path cache = dir.path() / "cache";
  const std::string missing = (dir.path() / "missing.jpg").string();
  Bytes cut = test::read_bytes(fixture("thumb.jpg"));
  cut.resize(cut.size() / 3);
  test::write_bytes(dir.path() / "cut.jpg", cut);
  const std::pair<std::string, std::string> cases[] = {
      {dir.path().string(), "not a file: " + dir.path().string()},
      {missing, "cannot stat " + missing + ": No such file or directory"},
      {fixture("text.png").string(), "cannot decode image: unknown or unsupported image format"},
      {(dir.path() / "cut.jpg").string(), "cannot generate thumbnail for " + (dir.path() / "cut.jpg").string()},
  };
  for (const auto& [path, text] : cases) {
    EXPECT_EQ(test::error_of(imageio::generate_thumbnail(path, cache, 360)), text);
  }
  EXPECT_FALSE(fs::exists(cache)) << "a refusal writes nothing";
}

// The name the thumbnail would take is held by a folder: the rename fails, the answer says so
// (rather than naming a file that is not there) and the temporary file is gone.
TEST(Thumbnail, AFailedRenameAnswersAnErrorAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path source = dir.path() / "photo.jpg", cache = dir.path() / "cache";
  fs::copy_file(fixture("thumb.jpg"), source);
  struct stat st {};
  ASSERT_EQ(::stat(source.c_str(), &st), 0);
  const auto mtime = static_cast<unsigned __int128>(st.st_mtim.tv_sec) * 1'000'000'000u + st.st_mtim.tv_nsec;
  const std::string key = thumbnail_key(source.string(), static_cast<std::uint64_t>(st.st_size), mtime, 360);
  fs::create_directories(cache / (key + ".jpg") / "inside");
  EXPECT_EQ(test::error_of(imageio::generate_thumbnail(source.string(), cache, 360)),
            "cannot write thumbnail cache: Is a directory");
  EXPECT_EQ(listing(cache), std::vector<std::string>{key + ".jpg"});
}

}  // namespace
}  // namespace velmora::imaging
