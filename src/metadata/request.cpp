/*
 * Turns five of the metadata records into JSON through one generic writer, with each overload's
 * argument type picking the Record field list that applies.
 */
#include "metadata/request.h"

namespace velmora::metadata {

OJson to_json(const ExifFieldItem& item) { return json::write(item); }
OJson to_json(const ExifInspectReport& report) { return json::write(report); }
OJson to_json(const ExifCleanOutcome& outcome) { return json::write(outcome); }
OJson to_json(const ExifCleanBatchItem& item) { return json::write(item); }
OJson to_json(const ExifInspectBatchItem& item) { return json::write(item); }

}  // namespace velmora::metadata
