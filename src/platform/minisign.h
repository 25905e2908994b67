#pragma once
// Verification of minisign signatures (Ed25519, the file signed whole or as its BLAKE2b-512
// hash), with libsodium. Keys and signatures are accepted as the text of their files or as that
// text in base64, as release feeds and build settings carry them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace velmora::platform {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

Result<MinisignPublicKey> read_minisign_public_key(std::string_view text);

// Checks the signature of the data and the signature of its trusted comment.
Status verify_minisign(std::string_view data, std::string_view signature_text, const MinisignPublicKey& key);

}  // namespace velmora::platform
