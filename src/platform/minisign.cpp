/*
 * Reads minisign public keys and checks signatures with libsodium. Keys and signatures are first
 * brought to plain text, then split into lines whose base64 decodes to fixed byte layouts.
 * Verification tests layout, algorithm and key id before the signature over the data, and last the
 * one that binds the trusted comment to it; the first failure ends it.
 */
#include "platform/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace velmora::platform {

namespace {

constexpr std::size_t kSignatureLength = 64;

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Decoded bytes are fewer than the characters they came from, so this size suffices until the
  // real length is known.
  std::vector<std::uint8_t> out(text.size());
  std::size_t length = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

// The lines are views into the given text, which must outlive them. Blank lines are dropped, so a
// final line break does not disturb the count of four in verify_minisign.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// A key or signature file as text: given as is, or as the base64 of that text.
std::string file_text(std::string_view given) {
  // Base64 has no colon, so this marker tells the two forms apart. A bare key line decodes to
  // bytes without the marker and is returned as given.
  if (given.find("comment:") != std::string_view::npos) return std::string(given);
  auto decoded = from_base64(given);
  if (!decoded) return std::string(given);
  std::string text(decoded->begin(), decoded->end());
  return text.find("comment:") != std::string::npos ? text : std::string(given);
}

bool init_sodium() {
  // sodium_init answers 1 when the library is already initialised, so only a negative result is a
  // failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Result<MinisignPublicKey> read_minisign_public_key(std::string_view given) {
  const std::string text = file_text(given);
  std::string_view key_line;
  for (auto line : lines_of(text))
    if (!line.starts_with("untrusted comment:")) key_line = line;
  auto blob = from_base64(key_line);
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key. Text without a key line leaves
  // key_line empty, which from_base64 rejects.
  if (!blob || blob->size() != 42 || (*blob)[0] != 'E' || (*blob)[1] != 'd')
    return fail("the update public key is not a minisign Ed25519 public key");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), blob->data() + 2, 8);
  std::memcpy(key.key.data(), blob->data() + 10, 32);
  return key;
}

Status verify_minisign(std::string_view data, std::string_view signature_given, const MinisignPublicKey& key) {
  if (!init_sodium()) return fail("signature check unavailable: libsodium did not start");
  const std::string text = file_text(signature_given);
  const auto lines = lines_of(text);
  // untrusted comment, signature, trusted comment, signature of signature and trusted comment
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with("trusted comment: "))
    return fail("the update signature is malformed");
  auto sig = from_base64(lines[1]);
  auto global = from_base64(lines[3]);
  if (!sig || sig->size() != 2 + 8 + kSignatureLength || !global || global->size() != kSignatureLength)
    return fail("the update signature is malformed");
  // "ED" signs the 64-byte BLAKE2b hash of the data, "Ed" the data itself.
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool whole = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !whole) return fail("the update signature uses an unknown algorithm");
  // The id is only a label that allows a clearer error; the proof is the signature check below.
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0)
    return fail("the update was signed with a different key");

  const std::uint8_t* signature = sig->data() + 10;
  int verified;
  if (prehashed) {
    std::uint8_t digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                       nullptr, 0);
    verified = crypto_sign_verify_detached(signature, digest, sizeof digest, key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signature, reinterpret_cast<const std::uint8_t*>(data.data()),
                                           data.size(), key.key.data());
  }
  if (verified != 0) return fail("the update's signature does not verify");

  // The second signature covers the 64 raw signature bytes followed by the comment without its
  // prefix, so a 20-byte comment makes 84 signed bytes. A comment taken from another signature
  // therefore fails.
  const std::string_view comment = lines[2].substr(std::strlen("trusted comment: "));
  std::vector<std::uint8_t> signed_comment(signature, signature + kSignatureLength);
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), key.key.data()) != 0)
    return fail("the update's trusted comment does not verify");
  return {};
}

}  // namespace velmora::platform
