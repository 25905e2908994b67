#include "platform/crypto_library.h"

#include <dlfcn.h>

namespace velmora::platform {

const CryptoLibrary& crypto_library() {
  static const CryptoLibrary library = [] {
    CryptoLibrary lib;
    void* handle = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return lib;
    bool all = true;
#define X(name)                                                           \
  lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  all = all && lib.name != nullptr;
    VELMORA_CRYPTO_FUNCTIONS(X)
#undef X
    lib.loaded = all;
    return lib;
  }();
  return library;
}

}  // namespace velmora::platform
