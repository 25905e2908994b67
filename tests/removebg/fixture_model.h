#pragma once
// Generated background-removal models (tests/fixtures/models/generate.py) installed into a test
// application's models directory under the catalog's file name. The regular fixture's logit map
// is the mean of the three normalised channels: white gives mask byte 235, black 31.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_dirs.h"
#include "support/test_app.h"

namespace velmora::test {

inline constexpr std::uint8_t kWhiteAlpha = 235;
inline constexpr std::uint8_t kBlackAlpha = 31;
inline constexpr const char* kBirefnetFile = "birefnet-lite-fp16-opset19.onnx";

inline std::filesystem::path generated_model(const std::string& name) {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  const auto path = std::filesystem::path(source ? source : ".") / "tests/fixtures/models/generated" / name;
  if (!std::filesystem::exists(path))
    ADD_FAILURE() << path << " is missing: run tests/fixtures/models/generate.py tests/fixtures/models/generated";
  return path;
}

inline std::filesystem::path models_dir_of(const TestApp& app) {
  return app.home() / "data" / kBundleIdentifier / "models";
}

// Copies the generated model `name` in as the background-removal model; answers its path.
inline std::filesystem::path install_birefnet(const TestApp& app, const std::string& name = kBirefnetFile) {
  const auto dir = models_dir_of(app);
  std::filesystem::create_directories(dir);
  const auto path = dir / kBirefnetFile;
  std::filesystem::copy_file(generated_model(name), path, std::filesystem::copy_options::overwrite_existing);
  return path;
}

}  // namespace velmora::test
