/*
 * Converts the output format from a JSON value and into a named string field of a record.
 */
#include "imaging/output_format.h"

namespace velmora::imaging {

Result<OutputFormat> deserialize_output_format(const Json& value) { return json::read<OutputFormat>(value); }

void serialize_output_format_field(OJson& record, std::string_view name, OutputFormat format) {
  record[std::string(name)] = std::string(json::name_of(format));
}

}  // namespace velmora::imaging
