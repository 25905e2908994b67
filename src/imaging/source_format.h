#pragma once
// The five accepted source formats, their JSON names and the file-extension map.

#include <array>
#include <optional>
#include <string_view>

#include "core/json_read.h"

namespace velmora::imaging {

enum class SourceFormat { Jpeg, Png, Webp, Heic, Tiff };

// "jpg"/"jpeg", "png", "webp", "heic"/"heif", "tif"/"tiff", ASCII letters in any case; anything
// else, the empty extension included, is none. The extension is given without its dot.
std::optional<SourceFormat> source_format_from_extension(std::string_view extension);

}  // namespace velmora::imaging

template <>
struct velmora::json::EnumNames<velmora::imaging::SourceFormat> {
  static constexpr std::array<std::string_view, 5> names = {"jpeg", "png", "webp", "heic", "tiff"};
};
