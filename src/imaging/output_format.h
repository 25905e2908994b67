#pragma once
// The format of an output file and its JSON form ("jpeg", "png", "webp").

#include <array>
#include <string_view>

#include "core/json.h"
#include "core/json_read.h"

namespace velmora::imaging {

enum class OutputFormat { Jpeg, Png, Webp };

// The JSON value as the reader kit reads any enumeration: the exact lower-case string, or the
// one-member object form such as {"png": null}.
Result<OutputFormat> deserialize_output_format(const Json& value);

// Writes `name`: "jpeg" | "png" | "webp" into the record being written.
void serialize_output_format_field(OJson& record, std::string_view name, OutputFormat format);

}  // namespace velmora::imaging

template <>
struct velmora::json::EnumNames<velmora::imaging::OutputFormat> {
  static constexpr std::array<std::string_view, 3> names = {"jpeg", "png", "webp"};
};
