/*
 * Turns the compiled-in JSON document into an AppContext; parse and field errors travel as a
 * failed Result, which build_app_context alone converts into an exception.
 */
#include "app/app_context.h"

#include <stdexcept>

#include "embedded/app_config.h"

namespace velmora {

Result<AppContext> read_app_context(std::string_view document) {
  auto parsed = json::parse_document(document);
  if (!parsed) return fail(std::move(parsed).error());
  return json::read<AppContext>(*parsed);
}

AppContext build_app_context() {
  auto context = read_app_context(embedded::app_config());
  if (!context) throw std::runtime_error("invalid application configuration: " + context.error());
  return std::move(*context);
}

}  // namespace velmora
