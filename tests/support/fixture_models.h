#pragma once
// Generated fixture models (tests/fixtures/models/generate.py), found by their catalog file names
// and installed into a test application's models directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app_dirs.h"
#include "support/test_app.h"

namespace velmora::test {

// The generated model `name`; a missing one fails the test with the command that makes it.
inline std::filesystem::path fixture_model(const std::string& name) {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  const auto path = std::filesystem::path(source ? source : ".") / "tests/fixtures/models/generated" / name;
  if (!std::filesystem::exists(path))
    ADD_FAILURE() << path << " is missing: run scripts/test, or tests/fixtures/models/generate.py "
                  << "tests/fixtures/models/generated";
  return path;
}

inline std::filesystem::path models_dir_of(const TestApp& app) {
  return app.home() / "data" / kBundleIdentifier / "models";
}

// Copies the generated model `name` into the app's models directory as `as` (its own name when
// empty); answers the installed path.
inline std::filesystem::path install_fixture_model(const TestApp& app, const std::string& name,
                                                   const std::string& as = {}) {
  const auto dir = models_dir_of(app);
  std::filesystem::create_directories(dir);
  const auto path = dir / (as.empty() ? name : as);
  std::filesystem::copy_file(fixture_model(name), path, std::filesystem::copy_options::overwrite_existing);
  return path;
}

}  // namespace velmora::test
