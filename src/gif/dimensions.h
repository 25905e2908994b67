#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/source_file.h"

namespace velmora::gif {

// The logical screen size of a GIF87a/GIF89a file from its first 10 bytes; nothing for anything
// else (unreadable, short, another signature, a zero side).
std::optional<std::pair<std::uint16_t, std::uint16_t>> read_gif_dimensions(const SourceFile& file);

}  // namespace velmora::gif
