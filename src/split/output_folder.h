#pragma once
// Where the tiles of one request go, and the stem their names start with.

#include <filesystem>
#include <string>

#include "core/result.h"
#include "split/request.h"

namespace velmora::split {

// The input's file stem, or "image" when it has none.
std::string tile_stem(const std::filesystem::path& input);

// The folder for the request's save mode; "subfolder" takes a fresh folder by exclusive creation.
Result<std::filesystem::path> output_folder(const SplitRequest& request, const std::string& stem);

}  // namespace velmora::split
