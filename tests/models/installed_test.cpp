// The models directory: safe file names, the installed test behind status records and model
// resolution, and the optional paths of the automatic subject crop.
#include <gtest/gtest.h>

#include "model_test_app.h"
#include "models/installed.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A name passes when it comes down to one component directly under the directory. Trailing slashes
// and a trailing dot are tolerated, and a backslash is an ordinary character on this platform, not
// a separator.
TEST(ModelsDir, FileNamesMustBeOnePlainComponent) {
  const fs::path dir = "/data/models";
  for (std::string ok : {"model.onnx", "model.onnx/", "model.onnx//", "model.onnx/.", "back\\slash.onnx", ".hidden"}) {
    auto path = models::safe_model_path(dir, ok);
    ASSERT_TRUE(path) << ok;
    EXPECT_EQ(path->parent_path(), dir) << ok;
  }
  EXPECT_EQ(*models::safe_model_path(dir, "model.onnx/"), dir / "model.onnx");
  // Position matters for the dot: model.onnx/. passes above, while ./model.onnx fails. Names such
  // as a/../b are refused although they would collapse to a single component, and the error quotes
  // the name exactly as given.
  for (std::string bad : {"", ".", "..", "./", "/etc/passwd", "/", "./model.onnx", "../x", "../model.onnx",
                          "sub/model.onnx", "model.onnx/..", "a/../b"}) {
    EXPECT_EQ(models::safe_model_path(dir, bad).error(), "invalid model file name: " + bad);
  }
}

// A file under the catalog name of the background-removal model, made in each of the ways below.
struct InstallCase {
  const char* what;
  std::function<void(const fs::path& model, const fs::path& dir)> make;
  std::optional<std::uint64_t> installed_bytes;
};

TEST(ModelsDir, OnlyNonEmptyRegularFilesCountAsInstalled) {
  const InstallCase cases[] = {
      {"a regular file", [](const fs::path& m, const fs::path&) { write_file(m, "12345"); }, 5},
      {"an empty file", [](const fs::path& m, const fs::path&) { write_file(m, ""); }, std::nullopt},
      {"a directory", [](const fs::path& m, const fs::path&) { fs::create_directories(m); }, std::nullopt},
      {"a link to a file",
       [](const fs::path& m, const fs::path& d) {
         // The target holds seven bytes, so the expected 7 shows that the size is taken from the
         // file behind the link.
         write_file(d / "elsewhere.bin", "1234567");
         fs::create_symlink(d / "elsewhere.bin", m);
       },
       7},
      {"a dangling link", [](const fs::path& m, const fs::path& d) { fs::create_symlink(d / "gone.bin", m); },
       std::nullopt},
      {"only a partial file",
       [](const fs::path& m, const fs::path&) { write_file(m.string() + ".part", "partial bytes"); }, std::nullopt},
      {"nothing", [](const fs::path&, const fs::path&) {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelTestApp t;
    const auto dir = t.models_dir();
    // The link cases and the empty case do not create the folder themselves, and create_symlink
    // fails without it.
    fs::create_directories(dir);
    const auto model = dir / "birefnet-lite-fp16-opset19.onnx";
    c.make(model, dir);

    auto spec = *models::find_spec("remove-bg-birefnet-lite-fp16");
    auto status = models::status_for_spec(spec, dir, false);
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->installed, c.installed_bytes.has_value());
    EXPECT_EQ(status->installed_bytes, c.installed_bytes);
    // The recorded path is the one under the catalog name, so a linked model reports the link and
    // not its target.
    EXPECT_EQ(status->local_path, c.installed_bytes ? std::optional(model.string()) : std::nullopt);

    // Looks the model up by id from the app's directories, without the folder passed above, so an
    // installed case also shows that both lead to the same place.
    auto resolved = models::resolve_installed_model_path(t.app().dirs(), "remove-bg-birefnet-lite-fp16");
    if (c.installed_bytes) {
      EXPECT_EQ(resolved, model);
    } else {
      EXPECT_EQ(resolved.error(), "AI model 'BiRefNet_lite' is not downloaded yet") << "the display name";
    }
    auto optional = models::resolve_optional_model_paths(t.app().dirs(), "remove-bg-birefnet-lite-fp16");
    EXPECT_EQ(optional.model.has_value(), c.installed_bytes.has_value());
    EXPECT_EQ(optional.coreml_cache, dir / ".coreml-cache") << "known whether or not the model is";
  }
}

TEST(ModelsDir, StatusRecordsCarryEveryKeyInOrder) {
  // Works on a copy with the address, hash and author replaced, so the expected text holds these
  // whatever the catalog says. The missing author must appear as null.
  auto spec = *models::find_spec("eraser-big-lama-fp16w");
  spec.url = "https://example.invalid/models/lama-fp16w.onnx";
  spec.sha256 = std::string(64, 'e');
  spec.author = std::nullopt;
  // Comparing the dumped text, not the parsed values, is what makes key order part of the check.
  const OJson json = json::write(*models::status_for_spec(spec, "/nowhere", true));
  EXPECT_EQ(json.dump(),
            R"({"id":"eraser-big-lama-fp16w","toolId":"eraser","bundleId":null,"bundleName":null,"name":"Big-LaMa",)"
            R"("fileName":"lama-fp16w.onnx","url":"https://example.invalid/models/lama-fp16w.onnx",)"
            R"("sizeBytes":106291403,"sha256":")" + std::string(64, 'e') +
                R"(","required":true,"license":"Apache-2.0","author":null,"installed":false,)"
                R"("installedBytes":null,"localPath":null,"downloading":true})");

  spec.file_name = "../lama-fp16w.onnx";
  EXPECT_EQ(models::status_for_spec(spec, "/nowhere", false).error(), "invalid model file name: ../lama-fp16w.onnx");
}

TEST(ModelsDir, UnresolvableDataDirectory) {
  ModelTestApp t;
  // Copied before the variable is removed, since the pointer from getenv may not survive a change
  // to the environment.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_DATA_HOME", "relative/path", 1);
  ::unsetenv("HOME");
  // Both lookups run while no usable base folder exists, and HOME is put back before the first
  // assertion, because ASSERT_FALSE leaves the test on failure.
  auto dir = models::resolve_models_dir(t.app().dirs());
  auto optional = models::resolve_optional_model_paths(t.app().dirs(), "remove-bg-birefnet-lite-fp16");
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
  ASSERT_FALSE(dir);
  EXPECT_TRUE(dir.error().starts_with("cannot resolve app data directory: ")) << dir.error();
  EXPECT_FALSE(optional.model);
  EXPECT_FALSE(optional.coreml_cache);
}

TEST(Registry, OneTransferPerModel) {
  models::ModelManager manager;
  EXPECT_EQ(manager.cancel("a"), false) << "nothing running";
  {
    // The value held by a is the guard of the transfer. The end of this block destroys both
    // guards, which is what frees the ids.
    auto a = manager.start("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(manager.start("a").error(), "Model a is already downloading");
    auto b = manager.start("b");
    EXPECT_TRUE(b) << "other models are independent";
    EXPECT_TRUE(manager.is_downloading("a"));
    EXPECT_EQ(manager.cancel("a"), true);
    EXPECT_EQ(manager.cancel("a"), true) << "still running until its guard goes";
    // Cancelling only raises the flag of that id's transfer; the one for b stays clear.
    EXPECT_TRUE(is_cancelled(a->flag()));
    EXPECT_FALSE(is_cancelled(b->flag()));
  }
  EXPECT_FALSE(manager.is_downloading("a"));
  auto again = manager.start("a");
  ASSERT_TRUE(again);
  EXPECT_FALSE(is_cancelled(again->flag())) << "a new transfer gets a clear flag";
}

}  // namespace
}  // namespace velmora::test
