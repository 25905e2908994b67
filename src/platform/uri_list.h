#pragma once
// Dropped files arrive as a text/uri-list: one URI a line, comments starting with "#".

#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

// The local paths of the list's file: URIs (host empty or "localhost"), percent-decoded, in
// order; other URIs and malformed lines are skipped.
std::vector<std::string> paths_from_uri_list(std::string_view list);

// A file: URI for a local absolute path, with everything but unreserved characters and "/"
// percent-encoded.
std::string file_uri(std::string_view path);

}  // namespace velmora::platform
