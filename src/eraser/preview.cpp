#include "eraser/preview.h"

#include <fmt/format.h>
#include <zlib.h>

#include <array>
#include <system_error>

#include "core/preview_store.h"
#include "imaging/encode.h"
#include "models/installed.h"

namespace velmora::eraser {
namespace {

constexpr std::size_t kSignatureAndHeader = 8 + 4 + 4 + 13 + 4;  // signature, then the IHDR chunk

// An sRGB chunk (rendering intent 0, perceptual) placed right after IHDR, in place: the encoder
// leaves room at the end, so a whole new copy of a large preview is not needed.
void insert_srgb_chunk(imaging::Bytes& png) {
  std::array<std::uint8_t, 13> chunk = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};
  const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), chunk.data() + 4, 5));
  chunk[9] = std::uint8_t(crc >> 24), chunk[10] = std::uint8_t(crc >> 16), chunk[11] = std::uint8_t(crc >> 8),
  chunk[12] = std::uint8_t(crc);
  png.insert(png.begin() + kSignatureAndHeader, chunk.begin(), chunk.end());
}

}  // namespace

Result<imaging::Bytes> encode_preview_png(const imaging::RgbaImage& image, imaging::PngBlocks* kept) {
  // Made after every edit and read once: the fast effort, and only the changed rows deflated.
  auto png = imaging::encode_png_bytes(image, imaging::PngEffort::Fast, kept);
  if (!png) return fail("preview PNG encode failed: {}", png.error());
  if (png->size() < kSignatureAndHeader) return fail("preview PNG encode failed: {}", "no image header");
  insert_srgb_chunk(*png);
  return std::move(*png);
}

Status make_preview_dir(const std::filesystem::path& dir) {
  if (auto made = make_private_dir_tree(dir); !made)
    return fail("cannot create preview dir {}: {}", dir.string(), made.error());
  return {};
}

Result<std::string> write_preview(EraserImageSession& session, const std::filesystem::path& dir) {
  TRY(make_preview_dir(dir));
  const auto png = TRY(encode_preview_png(session.current, &session.preview_blocks));
  // Created afresh, never through a link; a name left by an earlier run is passed over.
  auto path = PreviewStore::create_file(
      dir, [&session] { return fmt::format("{}-{}.png", session.id, ++session.preview_seq); }, png);
  if (!path)
    return fail("cannot write preview {}: {}",
                (dir / fmt::format("{}-{}.png", session.id, session.preview_seq)).string(), path.error());
  session.preview.replace(*path);
  return models::path_text(*path);
}

}  // namespace velmora::eraser
