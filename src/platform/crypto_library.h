#pragma once
// OpenSSL's libcrypto is opened on first use instead of being linked: only SHA-256 is taken
// from it (thumbnail keys, model and asset checks), yet its start-up and its thousands of
// symbols would cost every process start.

#include <openssl/evp.h>

#include "platform/dynamic_library.h"

namespace velmora::platform {

#define VELMORA_CRYPTO_FUNCTIONS(X) \
  X(EVP_Digest)                     \
  X(EVP_DigestFinal_ex)             \
  X(EVP_DigestInit_ex)              \
  X(EVP_DigestUpdate)               \
  X(EVP_MD_CTX_free)                \
  X(EVP_MD_CTX_new)                 \
  X(EVP_sha256)

struct CryptoLibrary {
  bool loaded = false;
  VELMORA_CRYPTO_FUNCTIONS(VELMORA_LIBRARY_FUNCTION)
};

// The library's functions, opened once; `loaded` is false when it cannot be opened.
const CryptoLibrary& crypto_library();

}  // namespace velmora::platform
