#include "imaging/decode/heif_library.h"

#include <dlfcn.h>

namespace velmora::imaging::decode {

const HeifLibrary& heif_library() {
  static const HeifLibrary library = [] {
    HeifLibrary lib;
    void* handle = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return lib;
    bool all = true;
#define X(name)                                                       \
  lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  all = all && lib.name != nullptr;
    VELMORA_HEIF_FUNCTIONS(X)
#undef X
    lib.loaded = all;
    return lib;
  }();
  return library;
}

}  // namespace velmora::imaging::decode
