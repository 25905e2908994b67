/*
 * Answers a path to display for an image: the source itself for GIFs and small upright JPEG, PNG
 * and WebP files, otherwise a cached JPEG or PNG. The cache name is hashed from the path, size,
 * modification time and clamped edge, so a changed source gets a new name and its old thumbnail is
 * not touched here. The cache is looked up before the image is opened, so a hit costs no decode. A
 * miss goes through probe, reduced decode, encoding and a replacing publish.
 */
#include "imaging/thumbnail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/paths.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/file_io.h"
#include "imaging/pending_file.h"
#include "platform/crypto_library.h"

namespace velmora::imaging {
namespace fs = std::filesystem;
namespace {

template <class T>
void append_le(Bytes& out, T value, int bytes) {
  // Low byte first whatever the host's byte order: 360 in 4 bytes becomes 68 01 00 00 in hex.
  // `bytes` must not exceed the size of T, or the shift passes its width.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

unsigned __int128 nanos_since_epoch(const timespec& t) {
  // A negative count would wrap to a huge number in the unsigned cast below.
  if (t.tv_sec < 0) return 0;
  return static_cast<unsigned __int128>(t.tv_sec) * 1'000'000'000u + static_cast<unsigned>(t.tv_nsec);
}

// A cached thumbnail: a regular, non-empty file (an empty one is what a crash between the
// rename and the data reaching the disk can leave; it is made again).
bool cached(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Small upright JPEG, PNG and WebP files are shown as they are.
bool is_own_thumbnail(const ImageProps& p, std::uint32_t edge) {
  const bool displayable =
      p.format == SourceFormat::Jpeg || p.format == SourceFormat::Png || p.format == SourceFormat::Webp;
  // Two zero dimensions would pass the edge test, so an image without a known size goes on to the
  // decoder.
  return displayable && p.orientation == 1 && p.oriented_width != 0 && p.oriented_height != 0 &&
         std::max(p.oriented_width, p.oriented_height) <= edge;
}

Result<Bytes> encode_thumbnail(const RgbaImage& rgba, bool& png) {
  // The flag also reaches the caller, which picks the file extension by it; JPEG cannot hold
  // alpha.
  png = has_transparency(rgba);
  if (png) return encode_png_bytes(rgba);
  return encode_jpeg_bytes(rgba, kWhite, kThumbnailJpegQuality, {}, {}, nullptr, JpegEffort::Fast);
}

// Writes an unnamed file (or a hidden sibling where unnamed files are not possible) and puts it
// over the target; on any failure nothing is left behind.
Status write_cache_file(const fs::path& dir, const fs::path& target, ByteView bytes) {
  auto pending = PendingFile::create(dir, 0644);
  if (!pending) return fail("cannot write thumbnail cache: {}", pending.error());
  int error = 0;
  if (!write_all(pending->fd(), bytes, error)) return fail("cannot write thumbnail cache: {}", std::strerror(error));
  // Published while the descriptor is still open, because an unnamed file vanishes once its last
  // descriptor is closed.
  if (const int moved = pending->publish_replacing(target); moved != 0)
    return fail("cannot write thumbnail cache: {}", publish_error_text(moved));
  if (!pending->close(error)) return fail("cannot write thumbnail cache: {}", std::strerror(error));
  return {};
}

}  // namespace

std::uint32_t clamp_thumbnail_edge(std::uint32_t max_edge) {
  // 0 becomes 64 and 5000 becomes 1024.
  return std::clamp(max_edge, kThumbnailMinEdge, kThumbnailMaxEdge);
}

std::string thumbnail_key(const std::string& path, std::uint64_t length, unsigned __int128 mtime_ns,
                          std::uint32_t edge) {
  Bytes message(path.begin(), path.end());
  message.push_back('|');
  append_le(message, length, 8);
  append_le(message, mtime_ns, 16);
  append_le(message, edge, 4);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  const platform::CryptoLibrary& crypto = platform::crypto_library();
  if (!crypto.loaded) return {};  // generate_thumbnail answers the error first
  crypto.EVP_Digest(message.data(), message.size(), digest, &digest_length, crypto.EVP_sha256(), nullptr);
  std::string key;
  // The zero padding keeps the key at a fixed length: a byte of 10 gives "0a", not "a".
  for (int i = 0; i < 12; ++i) key += fmt::format("{:02x}", digest[i]);
  return key;
}

}  // namespace velmora::imaging

namespace velmora::imaging::imageio {

Result<fs::path> generate_thumbnail(const std::string& path, const fs::path& dir, std::uint32_t max_edge) {
  // Clamped before the key is made, so requests for 10 and for 64 share one cached file.
  const std::uint32_t edge = clamp_thumbnail_edge(max_edge);
  const ResolvedPath source = name_path(path);
  struct stat st {};
  // stat follows symbolic links, so for a link the size and time in the key are those of its
  // target.
  if (::stat(path.c_str(), &st) != 0) return fail("cannot stat {}: {}", source.display, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a file: {}", source.display);
  // Decided by extension alone and ahead of the libcrypto check, so a GIF is answered even without
  // that library.
  if (source.extension == "gif") return fs::path(path);

  if (!platform::crypto_library().loaded) return fail("cannot load libcrypto.so.3");
  const std::string key =
      thumbnail_key(path, static_cast<std::uint64_t>(st.st_size), nanos_since_epoch(st.st_mtim), edge);
  const fs::path jpeg_target = dir / (key + ".jpg"), png_target = dir / (key + ".png");
  // Whether the image has transparency is known only after decoding, so both possible names are
  // tried.
  if (cached(jpeg_target)) return jpeg_target;
  if (cached(png_target)) return png_target;

  // One descriptor for the probe and the decode: the file checked is the file read.
  const SourceFile file = TRY(open_image_source(source));
  const ImageProps props = TRY(probe_image_source(file));
  if (is_own_thumbnail(props, edge)) return fs::path(path);

  auto thumbnail = decode_image_source_reduced(file, edge);
  if (!thumbnail) return fail("cannot generate thumbnail for {}", source.display);
  if (thumbnail->rgba.width == 0 || thumbnail->rgba.height == 0) return fail("thumbnail has zero dimensions");

  std::error_code ec;
  // Made only once there is something to store; a folder that already exists is not an error.
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create thumbnail cache dir: {}", ec.message());
  bool png = false;
  const Bytes encoded = TRY(encode_thumbnail(thumbnail->rgba, png));
  const fs::path& target = png ? png_target : jpeg_target;
  TRY(write_cache_file(dir, target, encoded));
  return target;
}

}  // namespace velmora::imaging::imageio
