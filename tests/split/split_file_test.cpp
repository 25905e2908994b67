/*
 * Runs whole split jobs on real files in a temporary folder and checks what lands on disk.
 * write_png makes the source, request_for fills in a request, split_file or the batch call does
 * the work, and decode or folder_files reads the tiles back. The tests cover refusals, naming
 * around taken files and folders, flattening for JPEG, equal results for one and eight threads,
 * and cancelling. The last one checks the worker count by itself, without files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "core/batch.h"
#include "core/source_file.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "split/split.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A PNG of distinct pixels; `transparent` makes the top-left 8×8 block (one JPEG block) fully
// transparent red.
fs::path write_png(const fs::path& path, std::uint32_t w, std::uint32_t h, bool transparent = false) {
  auto image = imaging::RgbaImage::uninitialised(w, h);
  // Every fourth byte is alpha and stays 255; the colour bytes step by 37 and wrap at 251, so the
  // first pixel is 0, 37, 74.
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 37 % 251);
  // The flag sits in the loop condition, so an opaque image skips the block. With it set the image
  // must be at least 8 × 8, since the writes are not clipped to its size.
  for (std::uint32_t y = 0; transparent && y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) {
      auto* px = image.pixels.data() + (y * w + x) * 4;
      px[0] = 255, px[1] = px[2] = px[3] = 0;
    }
  const auto png = imaging::encode_png_bytes(image);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
  return path;
}

split::SplitRequest request_for(const fs::path& input, split::SplitMode mode,
                                split::SplitSaveMode save = split::SplitSaveMode::Subfolder) {
  split::SplitRequest r;
  r.input = input.string();
  r.mode = mode;
  r.format = split::SplitFormatOption::Original;
  r.save_mode = save;
  return r;
}

imaging::DecodedImage decode(const std::string& path) {
  auto bytes = read_source(resolve_path(path));
  auto decoded = imaging::decode_image_bytes(*bytes, false);
  EXPECT_TRUE(decoded) << decoded.error();
  return std::move(*decoded);
}

TEST(SplitFile, BadRequestsFailWithTheirTextAndCreateNothing) {
  TempDir dir;
  const auto src = write_png(dir.path() / "photo.png", 100, 100);
  using split::FixedSizeMode;
  using split::GridMode;
  struct Case {
    split::SplitMode mode;
    std::string error;
  };
  // The cases also fix which check comes first. 0 × 0 gets the "both be 1" text, before the range
  // check that names the 0 in 0 × 5, and 101 is refused as out of range, not as more than the 100
  // pixels of the side. Tiles of 4 × 4 give 100 / 4 = 25 each way, and 25 · 25 = 625 is over 400.
  const Case cases[] = {
      {GridMode{1, 1}, "rows and columns cannot both be 1"},
      {GridMode{0, 0}, "rows and columns cannot both be 1"},
      {GridMode{0, 5}, "split count 0 must be between 1 and 20"},
      {GridMode{2, 21}, "split count 21 must be between 1 and 20"},
      {GridMode{2, 101}, "split count 101 must be between 1 and 20"},
      {FixedSizeMode{std::nullopt, std::nullopt}, "specify at least a tile width or tile height"},
      {FixedSizeMode{0, std::nullopt}, "tile size must be greater than zero"},
      {FixedSizeMode{4, 4}, "split would produce 625 tiles (25\u00d725), exceeding the 400-tile limit per image"},
      {FixedSizeMode{std::nullopt, 0}, "tile size must be greater than zero"},
  };
  for (const auto& c : cases) {
    auto outcome = split::split_file(request_for(src, c.mode));
    ASSERT_FALSE(outcome) << c.error;
    EXPECT_EQ(outcome.error(), c.error);
  }
  // A subfolder split of photo.png would first try the name photo, so its absence shows that none
  // of the refused requests got as far as creating it.
  EXPECT_FALSE(fs::exists(dir.path() / "photo")) << "no folder before the checks pass";

  auto narrow = split::split_file(request_for(write_png(dir.path() / "narrow.png", 6, 50), GridMode{2, 7}));
  EXPECT_EQ(narrow.error(), "image dimension (6px) is smaller than split count (7)");

  auto zzz = request_for(src, GridMode{2, 2});
  zzz.format = split::SplitFormatOption::Png;
  zzz.background = "zzz";
  EXPECT_EQ(split::split_file(zzz).error(), "invalid background color: zzz");

  auto custom = request_for(src, GridMode{2, 2}, split::SplitSaveMode::Custom);
  custom.output_dir = "   ";
  EXPECT_EQ(split::split_file(custom).error(), "select an output folder first");

  EXPECT_EQ(split::split_file(request_for(dir.path() / "missing.png", GridMode{2, 2})).error(),
            "cannot read " + (dir.path() / "missing.png").string() + ": No such file or directory");
}

TEST(SplitFile, AGridWritesNumberedTilesInReadingOrderIntoAFreshFolder) {
  TempDir dir;
  const auto src = write_png(dir.path() / "photo.png", 100, 100);
  fs::create_directory(dir.path() / "photo");

  auto outcome = split::split_file(request_for(src, split::GridMode{3, 3}));
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->output_dir, (dir.path() / "photo-2").string()) << "an existing folder is never reused";
  ASSERT_EQ(outcome->outputs.size(), 9u);
  EXPECT_EQ(outcome->first_output, outcome->outputs[0]);
  // 100 / 3 puts the cuts at 33.3 and 66.7, rounded to 33 and 67, so the middle tile gets the
  // extra pixel. i % 3 is the column and i / 3 the row, which holds only if the outputs are listed
  // row by row.
  const std::uint32_t sizes[] = {33, 34, 33};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(fs::path(outcome->outputs[i]).filename(), "photo_0" + std::to_string(i + 1) + ".png");
    const auto tile = decode(outcome->outputs[i]);
    EXPECT_EQ(tile.rgba.width, sizes[i % 3]) << i;
    EXPECT_EQ(tile.rgba.height, sizes[i / 3]) << i;
  }
  EXPECT_EQ((std::tuple{outcome->rows, outcome->cols, outcome->tile_count}), (std::tuple{3u, 3u, 9u}));
  EXPECT_EQ(outcome->quality, std::nullopt);
  EXPECT_TRUE(outcome->lossless);
  EXPECT_TRUE(outcome->warnings.empty());

  auto again = split::split_file(request_for(src, split::GridMode{3, 3}));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->output_dir, (dir.path() / "photo-3").string());
}

TEST(SplitFile, TilesBesideTheSourceNeverReplaceAFile) {
  TempDir dir;
  const auto src = write_png(dir.path() / "photo.png", 40, 20);
  std::ofstream(dir.path() / "photo_01.png") << "keep";

  auto outcome = split::split_file(request_for(src, split::GridMode{1, 2}, split::SplitSaveMode::Original));
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->outputs[0], (dir.path() / "photo_01-2.png").string());
  EXPECT_EQ(outcome->outputs[1], (dir.path() / "photo_02.png").string());
  std::string kept;
  std::ifstream(dir.path() / "photo_01.png") >> kept;
  EXPECT_EQ(kept, "keep");
}

TEST(SplitFile, JpegTilesFlattenTransparencyOntoTheBackground) {
  TempDir dir;
  const auto src = write_png(dir.path() / "alpha.png", 40, 40, /*transparent=*/true);
  for (const auto& [background, expected] : {std::pair<std::optional<std::string>, int>{std::nullopt, 255},
                                             {std::string("  "), 255},
                                             {std::string("#000"), 0}}) {
    // All three rounds write into one folder, so the later ones meet names already taken; the tile
    // is found through the outcome, not by building its name.
    auto request = request_for(src, split::GridMode{2, 2}, split::SplitSaveMode::Custom);
    request.output_dir = (dir.path() / "out" / "nested").string();
    request.format = split::SplitFormatOption::Jpeg;
    // Out of range on purpose: the outcome reports 100, the value it was cut down to.
    request.quality = 150;
    request.background = background;
    auto outcome = split::split_file(request);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->quality, 100);
    EXPECT_FALSE(outcome->lossless);
    ASSERT_EQ(outcome->warnings.size(), 1u);
    EXPECT_EQ(outcome->warnings[0].code, split::SplitWarningCode::AlphaFlattened);
    EXPECT_EQ(fs::path(outcome->first_output).extension(), ".jpg");
    const auto tile = decode(outcome->first_output);
    // Pixel (3, 3) lies inside the transparent block. Its hidden colour is red, so if alpha were
    // just dropped, green and blue would read near 0 instead of 255 on white, and red near 255
    // instead of 0 on black. The margin of 6 allows for JPEG loss.
    const auto* px = tile.rgba.pixels.data() + (3 * tile.rgba.width + 3) * 4;
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(px[ch], expected, 6) << "the transparent corner takes the background";
  }

  auto opaque = request_for(write_png(dir.path() / "opaque.png", 40, 40), split::GridMode{2, 2});
  opaque.format = split::SplitFormatOption::Jpeg;
  auto outcome = split::split_file(opaque);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->warnings.empty());
  // No quality was set in this request, so 92 is the default.
  EXPECT_EQ(outcome->quality, 92);
}

std::vector<std::pair<std::string, std::string>> folder_files(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // Directory order is unspecified, so the pairs are sorted by name before two folders are
  // compared.
  std::ranges::sort(files);
  return files;
}

TEST(SplitFile, TilesMadeOnManyThreadsMatchASerialRunByteForByte) {
  TempDir dir;
  // Tiles of 7 × 9 give 90 / 7 = 12.9, so 13 columns, and 70 / 9 = 7.8, so 8 rows: the 104 outputs
  // expected below.
  const auto src = write_png(dir.path() / "photo.png", 90, 70, /*transparent=*/true);
  for (auto format : {split::SplitFormatOption::Jpeg, split::SplitFormatOption::Png, split::SplitFormatOption::Webp}) {
    std::vector<split::SplitOutcome> outcomes;
    for (std::size_t threads : {1, 8}) {
      auto request = request_for(src, split::FixedSizeMode{7, 9}, split::SplitSaveMode::Custom);
      request.output_dir = (dir.path() / fmt::format("{}-{}", static_cast<int>(format), threads)).string();
      request.format = format;
      // A taken name in the middle: the tiles after it must still get theirs in reading order.
      fs::create_directories(*request.output_dir);
      std::ofstream(fs::path(*request.output_dir) / "photo_050.jpg") << "keep";
      std::ofstream(fs::path(*request.output_dir) / "photo_050.png") << "keep";
      std::ofstream(fs::path(*request.output_dir) / "photo_050.webp") << "keep";
      auto outcome = split::split_file(request, threads);
      ASSERT_TRUE(outcome) << outcome.error();
      outcomes.push_back(std::move(*outcome));
    }
    const auto& [serial, parallel] = std::tie(outcomes[0], outcomes[1]);
    ASSERT_EQ(serial.outputs.size(), 104u);
    // Index 49 is tile 50. With 104 tiles the numbers have three digits, where 2 or 9 tiles had
    // two.
    EXPECT_EQ(fs::path(serial.outputs[49]).stem(), "photo_050-2");
    for (std::size_t i = 0; i < serial.outputs.size(); ++i)
      EXPECT_EQ(fs::path(serial.outputs[i]).filename(), fs::path(parallel.outputs[i]).filename()) << i;
    EXPECT_EQ(folder_files(serial.output_dir), folder_files(parallel.output_dir));
    EXPECT_EQ(serial.bytes_out, parallel.bytes_out);
    EXPECT_EQ(serial.warnings.size(), parallel.warnings.size());
  }
}

TEST(SplitFile, ABareFileNameHasNoParentFolder) {
  TempDir dir;
  write_png(dir.path() / "photo.png", 20, 20);
  // The working directory belongs to the whole process, so it is put back at the end. The loop
  // uses EXPECT, not ASSERT, because a failed ASSERT would return before that line.
  const auto cwd = fs::current_path();
  fs::current_path(dir.path());
  for (auto save : {split::SplitSaveMode::Original, split::SplitSaveMode::Subfolder, split::SplitSaveMode::Custom}) {
    auto request = request_for("photo.png", split::GridMode{2, 2}, save);
    request.output_dir = dir.path().string();
    EXPECT_EQ(split::split_file(request).error(), "cannot determine parent directory for photo.png");
  }
  fs::current_path(cwd);
}

TEST(SplitBatch, OneBadFileFailsOnlyItsItemAndACancelledBatchTouchesNothing) {
  TempDir dir;
  const auto good = write_png(dir.path() / "good.png", 20, 20);
  std::vector<split::SplitRequest> requests{request_for(good, split::GridMode{2, 2}),
                                            request_for(dir.path() / "gone.png", split::GridMode{2, 2}),
                                            request_for(good, split::GridMode{1, 2})};
  // Atomic, so the count holds even if the callback runs on several threads at once.
  std::atomic<int> events{0};
  auto items = split::split_batch_cancellable(requests, make_cancel_flag(), [&](const auto&) { ++events; });
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(events, 3);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(items[i].index, i);
  EXPECT_TRUE(items[0].outcome && items[2].outcome);
  ASSERT_TRUE(items[1].error);
  EXPECT_TRUE(items[1].error->starts_with("cannot read "));

  auto cancel = make_cancel_flag();
  // Set before the call, so no item gets to start. This call also shows that the callback may be
  // left out.
  cancel->store(true);
  items = split::split_batch_cancellable(requests, cancel, nullptr);
  for (const auto& item : items) EXPECT_TRUE(item.cancelled && !item.outcome && !item.error);
  // The two good requests took good and good-2; good-3 would be the next name.
  EXPECT_FALSE(fs::exists(dir.path() / "good-3")) << "only two folders came from the first batch";
}

TEST(SplitBatch, WorkerCapIsHalfTheProcessorsUpToThree) {
  // Half is rounded down and kept between 1 and 3: 1 gives 0, raised to 1; 5 gives 2; 64 gives 32,
  // cut to 3. A count of 0 is a case of its own and gives 2.
  const std::pair<unsigned, std::size_t> cases[] = {{0, 2}, {1, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {64, 3}};
  for (auto [cpus, workers] : cases) EXPECT_EQ(half_cpus_capped(split::kWorkerLimit, cpus), workers) << cpus;
}

}  // namespace
}  // namespace velmora::test
