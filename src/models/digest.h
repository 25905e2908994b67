#pragma once
// SHA-256 of a downloaded file and its check against the catalog's digest.

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace velmora::models {

// 64 lower-case hexadecimal digits: "cannot open file for verification: {}", "failed reading
// file for verification: {}".
Result<std::string> sha256_file_hex(const std::filesystem::path& path);

// No expected digest, or a blank one, passes. Otherwise the expected text, trimmed and
// lower-cased, must equal the computed one: "SHA-256 verification failed (expected {}, got {})".
Status verify_sha256(const std::optional<std::string>& expected, const std::string& computed);

}  // namespace velmora::models
