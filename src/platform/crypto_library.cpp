/*
 * Opens libcrypto on the first call and hands out that same table afterwards.
 */
#include "platform/crypto_library.h"

namespace velmora::platform {

const CryptoLibrary& crypto_library() {
  static const CryptoLibrary library = VELMORA_OPEN_LIBRARY(CryptoLibrary, "libcrypto.so.3", VELMORA_CRYPTO_FUNCTIONS);
  return library;
}

}  // namespace velmora::platform
