// Catalog reading, asset names, versions, the decoded-frame cache and frame analysis.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/encode.h"
#include "mockup/catalog.h"
#include "mockup/manager.h"
#include "mockup/request.h"

namespace velmora::mockup {
namespace {

namespace fs = std::filesystem;

// The process id keeps parallel test runs apart, and the object's address keeps two live folders
// of one process apart. The folder goes with everything in it when the object leaves scope.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("mockup-test-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

// The temporary stream closes at the end of the statement, so the bytes can be read back on the
// next line. An existing file is replaced; the parent folder must already exist.
void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A version needs at least two numeric parts. Spaces, leading v's and plus signs are tolerated, a
// missing third part reads as 0 and a fourth is ignored, while an empty part or a number too large
// to hold makes the whole text unreadable.
TEST(MockupCatalog, VersionTexts) {
  struct Case {
    const char* text;
    std::optional<VersionTriple> want;
  } cases[] = {
      {"1.0.5", VersionTriple{1, 0, 5}}, {" vv2.0.0-beta ", VersionTriple{2, 0, 0}}, {"1.1", VersionTriple{1, 1, 0}},
      {"1.2.3.4", VersionTriple{1, 2, 3}}, {"+1.+2", VersionTriple{1, 2, 0}},      {"7", std::nullopt},
      {"1..5", std::nullopt},             {"1.0.", std::nullopt},                  {"one.two", std::nullopt},
      {"1.99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_app_version(c.text), c.want) << c.text;

  MockupManifest m;
  // Entries asking for 1.0.6 or more are dropped and 1.0.5 and below stay. A text that is no
  // version, such as "latest", does not disqualify a device, nor does having no minimum at all.
  for (const char* v : {"1.0.6", "1.1", "v2.0.0-rc1", "1.0.5", "1.0.4", "1.0", "latest"}) {
    MockupDeviceEntry d;
    d.id = v;
    d.min_app_version = v;
    m.devices.push_back(d);
  }
  MockupDeviceEntry unversioned;
  unversioned.id = "none";
  m.devices.push_back(unversioned);
  retain_supported_devices(m);
  std::vector<std::string> kept;
  for (const auto& d : m.devices) kept.push_back(d.id);
  // The comparison is ordered, so it also pins that the survivors keep their places in the
  // manifest.
  EXPECT_EQ(kept, (std::vector<std::string>{"1.0.5", "1.0.4", "1.0", "latest", "none"}));
}

TEST(MockupCatalog, AssetNamesStayInsideTheFolder) {
  const fs::path dir = "/cache/assets";
  // Surrounding spaces are trimmed before the name is joined to the folder. The rejected names
  // below show that any separator is refused and that the extension is matched by case.
  EXPECT_EQ(safe_asset_path(dir, "  abc_frame.webp ").value(), dir / "abc_frame.webp");
  for (const char* bad : {"../x.webp", "./x.webp", "a/b.webp", "x.png", "/abs.webp", "x.WEBP"})
    EXPECT_EQ(safe_asset_path(dir, bad).error(), std::string("invalid device frame asset filename: ") + bad);
}

TEST(MockupCatalog, StoredManifestRulesAndPresence) {
  TempDir tmp;
  // Nothing stored: the snapshot, and the folder is not made.
  auto fresh = build_catalog_response(tmp.path / "device-frames").value();
  EXPECT_EQ(fresh.source, "snapshot");
  EXPECT_FALSE(fs::exists(tmp.path / "device-frames"));

  // Frame and mask name the same 4-byte file, so one write is enough to complete the variant.
  const std::string asset = R"({"file":"aaaaaaaaaaaa_frame.webp","sha256":"","sizeBytes":4})";
  const std::string variant = R"({"id":"v","displayName":"V","orientation":"portrait","hexColor":"#000000",
    "frameSize":{"width":1,"height":1},"screen":{"x":0,"y":0,"width":1,"height":1},"safeInsets":{"top":151},
    "frame":)" + asset + R"(,"mask":)" + asset + R"(,"thumb":{"file":"bbbbbbbbbbbb_thumb.webp","sha256":"","sizeBytes":0}})";
  auto doc = [&](int schema) {
    return R"({"schemaVersion":)" + std::to_string(schema) +
           R"(,"manifestVersion":"x","updatedAt":"y","assetsBaseUrl":"z","extra":{"a":1},
              "devices":[{"id":"d","category":"phone","brand":"B","displayName":"D","variants":[)" + variant + "]}]}";
  };
  const fs::path dir = tmp.path / "device-frames";
  fs::create_directories(dir / "assets");
  // A document with schema 2 is passed over in favour of the snapshot; the same document with
  // schema 1 is then accepted, so the number alone makes the difference.
  write(dir / "manifest.json", doc(2));
  EXPECT_EQ(build_catalog_response(dir).value().source, "snapshot");
  write(dir / "manifest.json", doc(1));
  write(dir / "assets" / "aaaaaaaaaaaa_frame.webp", "abc");  // one byte short
  write(dir / "assets" / "bbbbbbbbbbbb_thumb.webp", "");     // empty never counts
  auto catalog = build_catalog_response(dir).value();
  EXPECT_EQ(catalog.source, "cached");
  EXPECT_TRUE(catalog.cached_variant_keys.empty());
  EXPECT_TRUE(catalog.cached_thumb_keys.empty());
  // The fourth byte brings the file to its declared size, and the variant now counts as cached
  // under its device and variant ids.
  write(dir / "assets" / "aaaaaaaaaaaa_frame.webp", "abcd");
  catalog = build_catalog_response(dir).value();
  EXPECT_EQ(catalog.cached_variant_keys, std::vector<std::string>{"d/v"});
  // The shared file is counted once: 4 bytes, not 8 for frame plus mask.
  EXPECT_EQ(catalog.cache_bytes, 4u);
  const auto& v = catalog.manifest.devices[0].variants[0];
  // The value 151 is kept as given, and a side the document leaves out reads as 0.
  EXPECT_EQ(v.safe_insets->top, 151u);
  EXPECT_EQ(v.safe_insets->left, 0u);
  // Three ways of writing an unset field: rotatable is omitted, releaseYear becomes null and
  // sortOrder is written as its default of 0.
  const OJson written = json::write(catalog.manifest.devices[0]);
  EXPECT_FALSE(written.contains("rotatable"));
  EXPECT_TRUE(written.at("releaseYear").is_null());
  EXPECT_EQ(written.at("sortOrder"), 0);

  // A stored manifest that fails to parse does not fail the catalog, which falls back to the
  // snapshot; parse_manifest itself reports the reason.
  write(dir / "manifest.json", R"({"schemaVersion":1,"manifestVersion":"x","updatedAt":"y"})");
  EXPECT_EQ(build_catalog_response(dir).value().source, "snapshot");
  EXPECT_EQ(parse_manifest(R"({"schemaVersion":1,"manifestVersion":"x","updatedAt":"y"})").error(),
            "missing field `assetsBaseUrl`");
  // The repeated key is what gets reported, although other required fields are missing too.
  EXPECT_EQ(parse_manifest(R"({"schemaVersion":1,"schemaVersion":1})").error(), "duplicate field `schemaVersion`");
}

TEST(MockupCatalog, MetaRoundTripWithNulls) {
  TempDir tmp;
  write(tmp.path / "manifest.meta.json", "{}");
  auto meta = load_manifest_meta(tmp.path);
  EXPECT_FALSE(meta.etag);
  meta.last_checked_at_ms = 5;
  ASSERT_TRUE(save_manifest_meta(tmp.path, meta));
  std::ifstream in(tmp.path / "manifest.meta.json");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The text is compared byte for byte, which fixes the key order, the two-space indent, nulls for
  // unset fields and no newline at the end.
  EXPECT_EQ(text, "{\n  \"etag\": null,\n  \"lastCheckedAtMs\": 5,\n  \"lastUpdatedAtMs\": null,\n  \"manifestVersion\": null\n}");
}

TEST(MockupRequest, DefaultsOfAMinimalRequest) {
  auto r = json::read<MockupExportRequest>(Json::parse(
      R"({"input":"a.png","output":"b.png","format":"png","config":{"device":{"kind":"procedural","shell":"card-plain"},
          "screenBackground":{}}})")).value();
  EXPECT_EQ(r.quality, 92);
  EXPECT_FALSE(r.overwrite);
  // The background key is absent here and gets a whole default with a preset, unlike the empty
  // screenBackground object checked next, which ends up with none.
  EXPECT_EQ(r.config.background.preset_id, "gradient-vivid");
  EXPECT_FALSE(r.config.screen_background.preset_id);  // an empty object takes the per-key defaults
  EXPECT_EQ(r.config.screen_background.gradient_from, "#E2E8F0");
  EXPECT_FLOAT_EQ(r.config.shadow.opacity, 0.26f);
  const auto& card = std::get<ProceduralDevice>(r.config.device);
  EXPECT_FLOAT_EQ(card.corner_radius, 12);
  EXPECT_TRUE(card.show_border);
  // The kind comes after the shell in this text, so reading the device must not depend on the
  // order of keys. The slot also leaves out screenBackground, and therefore receives the default
  // preset.
  auto slot = json::read<MockupRenderSlot>(Json::parse(
      R"({"input":"a","device":{"shell":"safari-dark","kind":"procedural"},"canvasPreset":"1:1"})")).value();
  EXPECT_EQ(slot.z_index, 0);
  EXPECT_EQ(slot.screen_background.preset_id, "cosmic-aurora");
  EXPECT_EQ(json::read<MockupConfig>(Json::parse(R"({"device":{"kind":"raster","deviceId":"d"}})")).error(),
            "missing field `variantId`");
}

// The pixels start out uninitialised, so they must be cleared here: set_alpha writes alpha bytes
// alone and leaves the rest as it finds them.
imaging::RgbaImage transparent(std::uint32_t w, std::uint32_t h) {
  auto img = imaging::RgbaImage::uninitialised(w, h);
  std::fill(img.pixels.begin(), img.pixels.end(), 0);
  return img;
}

// Covers x0 to x1 - 1 and y0 to y1 - 1. Nothing is clipped, so the rectangle must lie inside the
// image.
void set_alpha(imaging::RgbaImage& img, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  for (auto y = y0; y < y1; ++y)
    for (auto x = x0; x < x1; ++x) img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3] = 255;
}

TEST(MockupFrame, SilhouetteFillsEnclosedHolesOnly) {
  auto frame = transparent(10, 10);
  set_alpha(frame, 1, 1, 9, 9);
  // Cuts a 4 x 4 hole into the 8 x 8 body, leaving a wall two pixels thick. The hole is filled
  // because no transparent path joins it to the border.
  for (std::uint32_t y = 3; y < 7; ++y)
    for (std::uint32_t x = 3; x < 7; ++x) frame.pixels[(y * 10 + x) * 4 + 3] = 0;
  const auto s = compute_silhouette(frame);
  EXPECT_EQ(s[0], 0);         // outside the body
  EXPECT_EQ(s[5 * 10 + 5], 255);  // the screen opening
  EXPECT_EQ(s[1 * 10 + 1], 255);  // the body keeps its alpha
}

TEST(MockupFrame, TopInsetReachesTheIslandsLastRow) {
  auto frame = transparent(100, 300);
  const ScreenRect screen{0, 0, 100, 300};
  EXPECT_EQ(detect_safe_insets(frame, screen).top, 0u);
  // The opaque block covers rows 0 to 39, so the inset of 40 is the first row below it.
  set_alpha(frame, 40, 0, 60, 40);
  EXPECT_EQ(detect_safe_insets(frame, screen).top, 40u);
  // A screen without width has nothing to scan and yields 0.
  EXPECT_EQ(detect_safe_insets(frame, {0, 0, 0, 300}).top, 0u);
}

TEST(MockupFrame, CacheEvictsTheLeastRecentlyUsedAndChecksSizes) {
  TempDir tmp;
  auto img = transparent(5, 5);
  set_alpha(img, 1, 1, 4, 4);
  const auto bytes = imaging::encode_png_bytes(img).value();
  const std::string path = (tmp.path / "frame.png").string();
  write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  MockupManager manager;
  // The same image serves as frame and mask on every call, so the frame id is what tells the
  // entries apart; decode_count then rises on a miss and stays put on a hit.
  auto load = [&](int n) {
    return manager.load_decoded_frame(path, path, "f" + std::to_string(n), "m", {1, 1, 3, 3}, std::nullopt).value();
  };
  // Fills the cache to its capacity of 16. Without the second load of 1, the 17th frame would push
  // out 1 instead of 2.
  for (int n = 1; n <= 16; ++n) load(n);
  load(1);  // now the most recent
  EXPECT_EQ(manager.decode_count(), 16u);
  load(17);  // evicts 2
  load(1);
  EXPECT_EQ(manager.decode_count(), 17u);
  load(2);
  EXPECT_EQ(manager.decode_count(), 18u);

  const auto small = imaging::encode_png_bytes(transparent(4, 3)).value();
  const std::string mask = (tmp.path / "mask.png").string();
  write(mask, std::string_view(reinterpret_cast<const char*>(small.data()), small.size()));
  // These ids have not been loaded before, so no cached entry can answer ahead of the size check.
  EXPECT_EQ(manager.load_decoded_frame(path, mask, "x", "y", {}, std::nullopt).error(),
            "device mask dimensions 4x3 do not match frame 5x5");
  // The mask is readable, so the error must come from the frame, and it names the path and the
  // system's reason.
  EXPECT_EQ(manager.load_decoded_frame("/nonexistent", mask, "x", "z", {}, std::nullopt).error(),
            "cannot read device frame /nonexistent: No such file or directory");
}

}  // namespace
}  // namespace velmora::mockup
