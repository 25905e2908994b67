// Reading the outline records, preparing an image (mask, specks, padding, distance field) and the
// manager's cache of prepared images with their preview files.

#include "outline/prepare.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json_read.h"
#include "fixture.h"
#include "outline/manager.h"
#include "outline/prepared.h"
#include "outline/request.h"
#include "support/test_app.h"

namespace velmora::outline {
namespace {

using test::Rgba;

Json parse(const char* text) { return json::parse(text).value(); }

TEST(OutlineRecords, DefaultsFillWhatIsMissing) {
  const auto empty = json::read<OutlineConfig>(parse("{}")).value();
  const auto defaults = OutlineConfig{};
  // Comparing the written JSON covers all serialised fields at once.
  EXPECT_EQ(json::write(empty), json::write(defaults));
  EXPECT_EQ(defaults.dash_color, "#18181B");
  EXPECT_FLOAT_EQ(defaults.width_ratio, 0.032f);

  // A nested record may be given in part: the fields it leaves out keep their defaults, and an
  // unknown one is ignored. The integer 1 is accepted for a float, and a variant may be written as
  // an object with a null value.
  const auto partial = json::read<OutlineConfig>(parse(R"({"shadow": {"enabled": false, "unknown": 3}, "smoothness": 1,
                                          "style": {"glow": null}})"))
                           .value();
  EXPECT_FALSE(partial.shadow.enabled);
  EXPECT_FLOAT_EQ(partial.shadow.angle_deg, 135.0f);
  EXPECT_FLOAT_EQ(partial.shadow.opacity, 0.28f);
  EXPECT_EQ(partial.shadow.color, "#000000");
  EXPECT_FLOAT_EQ(partial.smoothness, 1.0f);
  EXPECT_EQ(partial.style, OutlineStyle::Glow);
}

// Variant names are case-sensitive, an explicit null is not the same as a missing field, and
// quality has to be a whole number that fits in 0 to 255. Only part of each message is compared,
// so wording around it may change.
TEST(OutlineRecords, RefusalsNameTheirCause) {
  struct Case {
    const char* json;
    const char* error_part;
  } cases[] = {
      {R"({"input": "a", "output": "b", "config": {"style": "Solid"}})", "unknown variant `Solid`"},
      {R"({"input": "a", "output": "b", "config": {"autoCutout": null}})", "invalid type: null"},
      {R"({"input": "a", "output": "b", "quality": 256})", "invalid value: integer `256`"},
      {R"({"input": "a", "output": "b", "quality": 90.5})", "invalid type"},
      {R"({"input": "a"})", "missing field `output`"},
  };
  for (const auto& c : cases) {
    const auto read = json::read<OutlineExportRequest>(parse(c.json));
    ASSERT_FALSE(read) << c.json;
    EXPECT_NE(read.error().find(c.error_part), std::string::npos) << read.error();
  }
  // Zero is the lower end of the range and must be read as a value, not taken for a missing one.
  EXPECT_EQ(json::read<OutlineExportRequest>(parse(R"({"input": "a", "output": "b", "quality": 0})"))->quality, 0);
  const auto contour = json::read<OutlineContourRequest>(parse(R"({"input": "a"})"));
  EXPECT_EQ(contour.error(), "missing field `contourOffsetRatio`");
  const auto absent = json::read<OutlinePrepareRequest>(parse(R"({"input": "a", "modelId": null})")).value();
  // For an optional field, unlike autoCutout above, null means the same as leaving it out.
  EXPECT_FALSE(absent.model_id);
  EXPECT_EQ(json::read<OutlinePrepareRequest>(parse(R"({"input": "a", "modelId": ""})"))->model_id, "");
}

TEST(OutlineDistance, MeasuresFromThePixelEdge) {
  const std::vector<std::uint8_t> line{1, 0, 0, 0};
  // Distances run from the centre of a pixel to the edge of the nearest set pixel, half a pixel
  // less than between centres: three columns away gives 3 - 0.5 = 2.5.
  EXPECT_EQ(distance_field(line, 4, 1, 16), (std::vector<float>{0, 0.5f, 1.5f, 2.5f}));
  // With no set pixel there is nothing to measure from, and the last argument fills the whole
  // field.
  EXPECT_EQ(distance_field({0, 0, 0}, 3, 1, 16), (std::vector<float>{16, 16, 16}));
}

TEST(OutlineSpecks, ThresholdFollowsTheLargestComponent) {
  // A 200 × 100 block (threshold round(20000 × 0.0015) = 30) with a 29- and a 30-pixel line apart.
  const std::uint32_t w = 300, h = 120;
  std::vector<std::uint8_t> mask(std::size_t{w} * h, 0);
  for (std::uint32_t y = 0; y < 100; ++y)
    for (std::uint32_t x = 0; x < 200; ++x) mask[y * w + x] = 1;
  // Both lines lie below the block, which ends at row 99, and are in different rows and columns,
  // so they count as components of their own. This one covers columns 210 to 238, 29 pixels, and
  // the next one 250 to 279, 30 pixels.
  for (std::uint32_t x = 210; x < 239; ++x) mask[110 * w + x] = 1;
  for (std::uint32_t x = 250; x < 280; ++x) mask[115 * w + x] = 1;
  remove_specks(mask, w, h);
  EXPECT_EQ(mask[110 * w + 215], 0);
  // A component of exactly the threshold size stays; only smaller ones are removed.
  EXPECT_EQ(mask[115 * w + 255], 1);
  EXPECT_EQ(mask[50 * w + 50], 1);
}

TEST(OutlineAlpha, UsableTransparencyNeedsCountAndShare) {
  // The image has 10,000 pixels, so 20 clear ones are a share of 0.2 percent, and 19 fall just
  // short of it.
  for (const auto& [clear, expected] : {std::pair{15, false}, {19, false}, {20, true}}) {
    auto image = imaging::RgbaImage{100, 100, imaging::PixelBytes(100 * 100 * 4, 255)};
    for (int i = 0; i < clear; ++i) image.pixels[i * 4 + 3] = 244;
    EXPECT_EQ(has_usable_alpha(image), expected) << clear;
  }
}

TEST(OutlinePrepare, OpaqueImageIsItsOwnSubject) {
  velmora::test::TempDir dir;
  test::write_png(dir.path() / "a.png", 40, 30, [](auto, auto) { return Rgba{10, 20, 30, 255}; });
  // Unsmoothed, so the corners stay square.
  const auto p = test::prepare_plain(dir.path() / "a.png", 0);
  EXPECT_FALSE(p.has_source_alpha);
  EXPECT_EQ(p.ref_dim, 40u);
  EXPECT_EQ(p.pad_px, 16u);
  // The padding is added on both sides: 40 + 2 × 16 = 72 wide and 30 + 2 × 16 = 62 high. The image
  // therefore starts at column 16 and row 16 of the work canvas.
  EXPECT_EQ(p.work_width, 72u);
  EXPECT_EQ(p.work_height, 62u);
  EXPECT_EQ(p.bbox.width, 40u);
  EXPECT_FLOAT_EQ(p.max_distance_px, 16);
  // Outside the image the distance is measured from its border.
  EXPECT_FLOAT_EQ((*p.distance)[20 * 72 + 15], 0.5f);
  // The canvas corner is 16 columns and 16 rows from the nearest image pixel, so its distance is
  // about 22.63 - 0.5 = 22.13. That is more than max_distance_px, so the stored distances are not
  // cut off at that value.
  EXPECT_NEAR((*p.distance)[0], std::sqrt(16.0f * 16 * 2) - 0.5f, 1e-4);
  EXPECT_EQ((*p.distance)[20 * 72 + 30], 0);
}

TEST(OutlinePrepare, EmptyMaskTakesTheWholeImage) {
  velmora::test::TempDir dir;
  // A uniform alpha of 100 leaves no pixel in the mask, so there is no subject to put a box
  // around.
  test::write_png(dir.path() / "a.png", 10, 8, [](auto, auto) { return Rgba{10, 20, 30, 100}; });
  const auto p = test::prepare_plain(dir.path() / "a.png");
  EXPECT_EQ(p.bbox.width, 10u);
  EXPECT_EQ(p.bbox.height, 8u);
  // An empty mask offers no edge to measure from, so the field is uniformly at its maximum
  // although the box covers the image.
  EXPECT_TRUE(std::all_of(p.distance->begin(), p.distance->end(), [&](float d) { return d == p.max_distance_px; }));
}

// Gives each test its own directory, managers and a 40 × 30 source image. Since dir is declared
// first it is destroyed last, after the managers that hold paths inside it.
class OutlineCache : public ::testing::Test {
 protected:
  void SetUp() override { test::write_square(dir.path() / "a.png", 40, 30, 20); }
  Result<OutlinePrepareResponse> prepare(float smoothness, std::string input = "") {
    // An empty input stands for the image written in SetUp.
    if (input.empty()) input = (dir.path() / "a.png").string();
    return prepare_outline_file(manager, removebg, std::nullopt, dir.path() / "previews",
                                OutlinePrepareRequest{input, false, true, smoothness, std::nullopt});
  }
  velmora::test::TempDir dir;
  OutlineManager manager;
  removebg::RemoveBgManager removebg;
};

TEST_F(OutlineCache, KeepsTheNewestSixteenWithTheirPreviews) {
  std::vector<OutlinePrepareResponse> answers;
  // Smoothness runs from 0.00 to 0.16 in whole percents, giving 17 different keys for one file.
  // The last one pushes out the oldest, and its two preview files go with it.
  for (int i = 0; i < 17; ++i) answers.push_back(prepare(static_cast<float>(i) / 100).value());
  EXPECT_EQ(manager.prepared_count(), 16u);
  EXPECT_FALSE(std::filesystem::exists(answers[0].fg_preview_path));
  EXPECT_FALSE(std::filesystem::exists(answers[0].sdf_preview_path));
  EXPECT_TRUE(std::filesystem::exists(answers[1].fg_preview_path));
  EXPECT_TRUE(std::filesystem::exists(answers[16].sdf_preview_path));
}

TEST_F(OutlineCache, RepeatIsCachedAndMissingPreviewsAreWrittenAgain) {
  const auto first = prepare(0.35f).value();
  EXPECT_FALSE(first.cached);
  const auto second = prepare(0.351f).value();  // the same whole percent
  EXPECT_TRUE(second.cached);
  EXPECT_EQ(second.fg_preview_path, first.fg_preview_path);
  std::filesystem::remove(first.sdf_preview_path);
  // Only one of the two previews was deleted, yet both are written again under new names; the
  // prepared image itself still comes from the cache.
  const auto third = prepare(0.35f).value();
  EXPECT_TRUE(third.cached);
  EXPECT_NE(third.fg_preview_path, first.fg_preview_path);
  EXPECT_TRUE(std::filesystem::exists(third.sdf_preview_path));
  // 35.6 percent is rounded to 36, which is a new key; cutting off the fraction would have given
  // 35 and a hit.
  EXPECT_FALSE(prepare(0.356f)->cached);
}

TEST_F(OutlineCache, KeysFollowSettingsPathsAndFileTime) {
  const auto path = (dir.path() / "a.png").string();
  const auto key = make_key(path, false, true, 0.35f);
  // Smoothness is limited to 0 to 1 before it enters the key, so -1 and 0 share an entry, as do
  // 1.7 and 1.
  EXPECT_EQ(make_key(path, false, true, -1), make_key(path, false, true, 0));
  EXPECT_EQ(make_key(path, false, true, 1.7f), make_key(path, false, true, 1));
  // The doubled slash is normalised away, so two spellings of one path do not lead to two entries.
  EXPECT_EQ(make_key(dir.path().string() + "//a.png", false, true, 0.35f), key);
  EXPECT_FALSE(make_key(path, true, true, 0.35f) == key);
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  // The key takes in the file's time when it is made, so an edited file misses the entry stored
  // under the older key.
  EXPECT_FALSE(make_key(path, false, true, 0.35f) == key);
}

TEST_F(OutlineCache, ClearingByPathOrAll) {
  test::write_square(dir.path() / "b.png", 30, 30, 10);
  const auto a = prepare(0.35f).value();
  const auto b = prepare(0.35f, (dir.path() / "b.png").string()).value();
  const auto replaced = a;
  // An empty list names no files and clears none; clearing everything takes nullopt, as further
  // down.
  manager.clear_preview_files(std::vector<std::string>{});
  EXPECT_EQ(manager.prepared_count(), 2u);
  manager.clear_preview_files(std::vector<std::string>{dir.path().string() + "/b.png"});
  EXPECT_EQ(manager.prepared_count(), 1u);
  EXPECT_FALSE(std::filesystem::exists(b.fg_preview_path));
  EXPECT_TRUE(std::filesystem::exists(a.fg_preview_path));
  // A pair written again for the cached entry leaves the first pair listed: clearing all takes both.
  std::filesystem::remove(a.fg_preview_path);
  const auto again = prepare(0.35f).value();
  manager.clear_preview_files(std::nullopt);
  EXPECT_EQ(manager.prepared_count(), 0u);
  // Only the foreground file of the first pair was removed by hand, so its distance preview was
  // still on disk until this clearing.
  EXPECT_FALSE(std::filesystem::exists(replaced.sdf_preview_path));
  EXPECT_FALSE(std::filesystem::exists(again.fg_preview_path));
}

// Entries made without automatic cut-out do not depend on a model and must survive invalidate.
TEST_F(OutlineCache, ModelDeletionDropsOnlyAutoCutoutEntries) {
  prepare(0.35f).value();
  auto cut = test::prepare_plain(dir.path() / "a.png");
  // Marking a plainly prepared image as an automatic cut-out gives the cache such an entry without
  // running a model.
  cut.key.auto_cutout = true;
  cut.fg_preview = dir.path() / "cut-fg.png";
  // The preview has to exist on disk beforehand, or the check that it was deleted would prove
  // nothing.
  test::write_square(*cut.fg_preview, 4, 4, 2);
  manager.store_prepared(cut);
  manager.invalidate();
  EXPECT_EQ(manager.prepared_count(), 1u);
  EXPECT_FALSE(std::filesystem::exists(*cut.fg_preview));
  // No preparation is running, so there is nothing to cancel.
  EXPECT_FALSE(manager.cancel());
}

}  // namespace
}  // namespace velmora::outline
