#include "platform/curl_library.h"

#include <dlfcn.h>

namespace velmora::platform {

const CurlLibrary& curl_library() {
  static const CurlLibrary library = [] {
    CurlLibrary lib;
    void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return lib;
    bool all = true;
#define X(name)                                                           \
  lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  all = all && lib.name != nullptr;
    VELMORA_CURL_FUNCTIONS(X)
#undef X
    lib.loaded = all;
    return lib;
  }();
  return library;
}

}  // namespace velmora::platform
