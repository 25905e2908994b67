#pragma once
// Generated background-removal models (tests/fixtures/models/generate.py) installed into a test
// application's models directory under the catalog's file name. The regular fixture's logit map
// is the mean of the three normalised channels: white gives mask byte 235, black 31.

#include <cstdint>
#include <string>

#include "support/fixture_models.h"

namespace velmora::test {

inline constexpr std::uint8_t kWhiteAlpha = 235;
inline constexpr std::uint8_t kBlackAlpha = 31;
inline constexpr const char* kBirefnetFile = "birefnet-lite-fp16-opset19.onnx";

// Copies the generated model `name` in as the background-removal model; answers its path.
inline std::filesystem::path install_birefnet(const TestApp& app, const std::string& name = kBirefnetFile) {
  return install_fixture_model(app, name, kBirefnetFile);
}

}  // namespace velmora::test
