#pragma once
// libcurl is opened on the first transfer instead of being linked: it brings some twenty-five
// libraries (TLS, Kerberos, LDAP, ...) that every process start would map, transfer or not.

#define CURL_DISABLE_TYPECHECK  // calls go through pointers, not the checking macros
#include <curl/curl.h>

#include "platform/dynamic_library.h"

namespace velmora::platform {

#define VELMORA_CURL_FUNCTIONS(X) \
  X(curl_global_init)             \
  X(curl_easy_init)               \
  X(curl_easy_setopt)             \
  X(curl_easy_perform)            \
  X(curl_easy_cleanup)            \
  X(curl_easy_strerror)           \
  X(curl_slist_append)            \
  X(curl_slist_free_all)

struct CurlLibrary {
  bool loaded = false;
  VELMORA_CURL_FUNCTIONS(VELMORA_LIBRARY_FUNCTION)
};

// The library's functions, opened once; `loaded` is false when it cannot be opened.
const CurlLibrary& curl_library();

}  // namespace velmora::platform
