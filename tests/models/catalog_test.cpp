// The compiled-in catalog, its reading rules and the lookup by identifier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>

#include "models/catalog.h"

namespace velmora::test {
namespace {

using models::ModelSpec;

// The address, digest and author have no column here. The loop below checks those by their shape,
// not against fixed text. The bundle columns are optional, so an entry outside a bundle must
// compare as absent, and an empty string would not match.
struct Row {
  const char* id;
  const char* tool_id;
  std::optional<std::string> bundle_id;
  std::optional<std::string> bundle_name;
  const char* name;
  const char* file_name;
  std::uint64_t size_bytes;
  const char* license;
};

// The override variable is cleared first because the entries are expected to carry their default
// https address, which a value inherited from the shell would replace.
TEST(Catalog, CompiledInEntriesInCatalogOrder) {
  ::unsetenv(models::kModelsUrlVariable);
  const std::optional<std::string> none;
  const std::string bundle = "cutout-sam2.1-vitmatte", bundle_name = "SAM 2.1 + ViTMatte";
  // Rows are compared by index, so moving a catalog entry fails the test even if its content is
  // unchanged. The command tests also rely on this order: they read the eraser entry as the last
  // of the list.
  const Row expected[] = {
      {"upscale-nomos-webphoto-realplksr-fp16", "upscale", none, none, "4xNomosWebPhoto_RealPLKSR",
       "4x-nomoswebphoto-realplksr-fp16.onnx", 16074287, "CC-BY-4.0"},
      {"remove-bg-birefnet-lite-fp16", "remove-bg", none, none, "BiRefNet_lite", "birefnet-lite-fp16-opset19.onnx",
       92539636, "MIT"},
      {"cutout-sam2.1-hiera-small-encoder-fp16", "cutout", bundle, bundle_name, "SAM 2.1 Hiera-Small Encoder",
       "sam2.1-hiera-small-encoder-fp16.onnx", 81596539, "Apache-2.0"},
      {"cutout-sam2.1-hiera-small-decoder", "cutout", bundle, bundle_name, "SAM 2.1 Hiera-Small Decoder",
       "sam2.1-hiera-small-decoder.onnx", 21162352, "Apache-2.0"},
      {"cutout-vitmatte-small-distinctions-646-fp16", "cutout", bundle, bundle_name,
       "ViTMatte-Small (Distinctions-646)", "vitmatte-small-distinctions-646-fp16.onnx", 52284501, "Apache-2.0"},
      {"eraser-big-lama-fp16w", "eraser", none, none, "Big-LaMa", "lama-fp16w.onnx", 106291403, "Apache-2.0"},
  };
  auto manifest = models::load_manifest();
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, 1u);
  // A differing count has to stop the test here, because the loop indexes the manifest with the
  // row count.
  ASSERT_EQ(manifest->models.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ModelSpec& s = manifest->models[i];
    const Row& e = expected[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(s.id, e.id);
    EXPECT_EQ(s.tool_id, e.tool_id);
    EXPECT_EQ(s.bundle_id, e.bundle_id);
    EXPECT_EQ(s.bundle_name, e.bundle_name);
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.file_name, e.file_name);
    EXPECT_EQ(s.size_bytes, e.size_bytes);
    EXPECT_TRUE(s.required);
    EXPECT_EQ(s.license, e.license);
    // Only the two ends of the address are pinned, the scheme and the path with the file name, so
    // the host can change without touching this test.
    EXPECT_TRUE(s.url.ends_with(std::string("/models/") + e.file_name) && s.url.starts_with("https://")) << s.url;
    ASSERT_TRUE(s.sha256);
    // A SHA-256 digest is 32 bytes, hence 64 hex digits. Upper case is refused here, although the
    // download itself accepts it.
    EXPECT_TRUE(s.sha256->size() == 64 && std::all_of(s.sha256->begin(), s.sha256->end(), [](char c) {
                  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                })) << *s.sha256;
    ASSERT_TRUE(s.author);
    EXPECT_FALSE(s.author->empty());
  }
}

TEST(Catalog, TheServerAddressCanBeMovedByTheEnvironment) {
  ::setenv(models::kModelsUrlVariable, "http://127.0.0.1:8123/", 1);
  // The lookup must run while the variable is set. The variable is removed before the first
  // assertion, so a failing ASSERT cannot leave it behind for later tests in the same process.
  auto spec = models::find_spec("eraser-big-lama-fp16w");
  ::unsetenv(models::kModelsUrlVariable);
  ASSERT_TRUE(spec) << spec.error();
  // The base ends in a slash and the path starts with one, yet the joined address has a single
  // slash between them.
  EXPECT_EQ(spec->url, "http://127.0.0.1:8123/models/lama-fp16w.onnx");
}

TEST(Catalog, IdentifiersMatchByteForByte) {
  EXPECT_EQ(models::find_spec("remove-bg-birefnet-lite-fp16")->name, "BiRefNet_lite");
  // Each near miss differs by one capital or one space, so folding case or trimming in the lookup
  // would show up here. The message repeats the identifier exactly as given, spaces included.
  for (std::string id : {"Remove-bg-birefnet-lite-fp16", " remove-bg-birefnet-lite-fp16", "remove-bg-birefnet-lite-fp16 ",
                         "", "no-such-model"}) {
    EXPECT_EQ(models::find_spec(id).error(), "Unknown model id: " + id);
  }
}

// One entry with every required key, and `extra` keys after them.
std::string document(const std::string& extra) {
  // The entry is left open after its last required key, so a non-empty `extra` must begin with its
  // own comma; an empty one simply closes the object.
  return R"({"version":1,"models":[{"id":"m","toolId":"upscale","name":"M","fileName":"m.onnx","url":"u",)"
         R"("sizeBytes":5,"required":false)" + extra + "}]}";
}

TEST(Catalog, ReadingRules) {
  // Unknown keys are skipped; null optional values are absent.
  auto lenient = models::parse_manifest(document(R"(,"extra":[1,2],"sha256":null,"bundleId":null)"));
  ASSERT_TRUE(lenient) << lenient.error();
  EXPECT_FALSE(lenient->models[0].sha256);
  EXPECT_FALSE(lenient->models[0].bundle_id);
  // White space may follow the document, but any other text may not, as the last check of this
  // test shows.
  EXPECT_TRUE(models::parse_manifest(document("") + " \r\n\t"));

  const std::pair<std::string, std::string> refused[] = {
      {R"({"version":1,"models":[{"id":"m","toolId":"upscale","name":"M","fileName":"m.onnx","url":"u","required":true}]})",
       "invalid models.json: missing field `sizeBytes`"},
      {document(R"(,"id":"again")"), "invalid models.json: duplicate field `id`"},
      {R"({"version":1,"models":[{"id":"m","toolId":"upscale","name":"M","fileName":"m.onnx","url":"u",
          "sizeBytes":-1,"required":true}]})",
       "invalid models.json: invalid value: integer `-1`, expected u64"},
      {R"({"models":[]})", "invalid models.json: missing field `version`"},
  };
  // The whole message is compared, so a change of wording in the reader fails here too.
  for (const auto& [text, error] : refused) EXPECT_EQ(models::parse_manifest(text).error(), error) << text;
  auto trailing = models::parse_manifest(document("") + " x");
  ASSERT_FALSE(trailing);
  EXPECT_TRUE(trailing.error().starts_with("invalid models.json: ")) << trailing.error();
}

}  // namespace
}  // namespace velmora::test
