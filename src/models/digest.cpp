/*
 * Hashes a file with SHA-256 through the loaded libcrypto and compares the hex text with an
 * expected digest. The transfer in download.cpp runs the hashing on a blocking task, then passes
 * the result to the comparison before it renames the partial file. Neither function keeps state
 * between calls.
 */
#include "models/digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "platform/crypto_library.h"

namespace velmora::models {

namespace {

// The file is read in pieces of this size, so memory use does not grow with the model.
constexpr std::size_t kReadBuffer = 256 * 1024;

std::string errno_text(int error) { return std::error_code(error, std::system_category()).message(); }

struct FdCloser {
  void operator()(const int* fd) const { ::close(*fd); }
};

}  // namespace

Result<std::string> sha256_file_hex(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open file for verification: {}", errno_text(errno));
  // Points at the local fd, which is declared earlier and so outlives it; every return below
  // closes the descriptor.
  std::unique_ptr<const int, FdCloser> closer(&fd);

  const platform::CryptoLibrary& crypto = platform::crypto_library();
  if (!crypto.loaded) return fail("failed reading file for verification: {}", "cannot load libcrypto.so.3");
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(crypto.EVP_MD_CTX_new(), crypto.EVP_MD_CTX_free);
  if (!ctx || crypto.EVP_DigestInit_ex(ctx.get(), crypto.EVP_sha256(), nullptr) != 1)
    return fail("failed reading file for verification: {}", "cannot start SHA-256");
  std::vector<unsigned char> buffer(kReadBuffer);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A signal arrived before any byte was read; the file offset has not moved, so the read is
      // simply repeated.
      if (errno == EINTR) continue;
      return fail("failed reading file for verification: {}", errno_text(errno));
    }
    if (n == 0) break;
    crypto.EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  crypto.EVP_DigestFinal_ex(ctx.get(), digest, &length);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3f becomes "3", then "f".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

Status verify_sha256(const std::optional<std::string>& expected, const std::string& computed) {
  if (!expected) return {};
  // Only the expected text is normalised, since the computed one is already lower case.
  const std::string wanted = text::ascii_lower(text::trim_unicode(*expected));
  if (wanted.empty() || wanted == computed) return {};
  return fail("SHA-256 verification failed (expected {}, got {})", wanted, computed);
}

}  // namespace velmora::models
