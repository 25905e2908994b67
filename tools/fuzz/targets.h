/*
 * Pairs a name with a parser call on raw bytes.
 */
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace velmora::fuzz {

struct Target {
  std::string_view name;
  std::function<void(imaging::ByteView)> run;
};

// Built on first call; the reference lasts until exit.
const std::vector<Target>& targets();

}  // namespace velmora::fuzz
