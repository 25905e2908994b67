/*
 * Declares the convert tool's commands together with the argument record each one takes and the
 * JSON key that fills it. Single and batch conversion share ConvertRequest, so a request has the
 * same shape in both, either nested under "request" or listed under "requests".
 */
#pragma once
// Command bodies of this module, bound into the dispatcher's table.

#include <vector>

#include "app/call.h"
#include "convert/request.h"

namespace velmora::convert::commands {

struct ListConvertibleArgs {
  PathString dir;
};
struct ConvertImageArgs {
  ConvertRequest request;
};
struct ConvertImagesArgs {
  std::vector<ConvertRequest> requests;
};

Result<std::vector<ConvertibleImage>> list_convertible_images(Call& call, const ListConvertibleArgs& args);
// Registers no run with ConvertManager, unlike convert_images, so cancel_convert does not reach
// it.
Result<ConvertOutcome> convert_image(Call& call, const ConvertImageArgs& args);
// Answers one item per request in input order. An image that fails puts its text in its own item
// and the others still run.
Result<std::vector<ConvertBatchItem>> convert_images(Call& call, const ConvertImagesArgs& args);
Result<bool> cancel_convert(Call& call, const NoArgs& args);

}  // namespace velmora::convert::commands

namespace velmora::json {
template <>
struct Record<convert::commands::ListConvertibleArgs> {
  static constexpr std::string_view expecting = "struct ListConvertibleArgs";
  static constexpr auto fields = std::tuple{req("dir", &convert::commands::ListConvertibleArgs::dir)};
};
template <>
struct Record<convert::commands::ConvertImageArgs> {
  static constexpr std::string_view expecting = "struct ConvertImageArgs";
  static constexpr auto fields = std::tuple{req("request", &convert::commands::ConvertImageArgs::request)};
};
template <>
struct Record<convert::commands::ConvertImagesArgs> {
  static constexpr std::string_view expecting = "struct ConvertImagesArgs";
  static constexpr auto fields = std::tuple{req("requests", &convert::commands::ConvertImagesArgs::requests)};
};
}  // namespace velmora::json
