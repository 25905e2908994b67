/*
 * Opens libcurl on the first call and hands out one shared function table.
 */
#include "platform/curl_library.h"

namespace velmora::platform {

const CurlLibrary& curl_library() {
  static const CurlLibrary library = VELMORA_OPEN_LIBRARY(CurlLibrary, "libcurl.so.4", VELMORA_CURL_FUNCTIONS);
  return library;
}

}  // namespace velmora::platform
