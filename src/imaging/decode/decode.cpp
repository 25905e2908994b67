// The decoding entry points: sniff, read the properties by the system's rules, refuse images
// over the pixel limit before any pixel is decoded, decode, manage colour, make alpha straight
// and turn the raster upright.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/colour.h"
#include "imaging/decode.h"
#include "imaging/decode/decoder.h"
#include "imaging/orientation.h"

namespace velmora::imaging {
namespace {

using decode::Decoder;
using decode::ImageStatus;

std::uint32_t clamp_u32(std::int64_t v) {
  if (v < 0) return 0;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

// The property rules: unreadable sizes are 0, orientations outside 1 to 8 are 1, depths outside
// 1 to 255 are 8, counts saturate at 32 bits.
ImageProps props_from_header(const decode::Header& h, SourceFormat format) {
  ImageProps p;
  p.width = clamp_u32(h.width);
  p.height = clamp_u32(h.height);
  p.orientation = h.orientation >= 1 && h.orientation <= 8 ? static_cast<std::uint16_t>(h.orientation) : 1;
  p.bit_depth = h.bit_depth >= 1 && h.bit_depth <= 255 ? static_cast<std::uint8_t>(h.bit_depth) : 8;
  p.frame_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(h.frame_count, std::numeric_limits<std::uint32_t>::max()));
  p.format = format;
  p.has_alpha = h.has_alpha;
  const bool swapped = p.orientation >= 5;
  p.oriented_width = swapped ? p.height : p.width;
  p.oriented_height = swapped ? p.width : p.height;
  return p;
}

std::string with_status(ImageStatus status) {
  return fmt::format("cannot decode image: {}", decode::status_text(status));
}

struct Opened {
  std::unique_ptr<Decoder> decoder;
  ImageProps props;
};

// Sniffs the content, makes its decoder and reads the properties of its first image.
Result<Opened> open_source(ByteView bytes) {
  if (bytes.empty()) return fail("cannot decode image: invalid image data");
  const std::string_view type = decode::sniff_type_identifier(bytes);
  if (type.empty()) return fail(with_status(ImageStatus::unknown_type));
  Opened opened{decode::make_decoder(type, bytes), {}};
  if (!opened.decoder) return fail("unsupported image format: {}", type);
  auto header = opened.decoder->read_header();
  if (!header) return fail(with_status(header.error()));
  if (header->frame_count < 1) return fail("cannot decode image: image contains no frames");
  opened.props = props_from_header(*header, opened.decoder->format());
  return opened;
}

// Leaves the raster in sRGB, or in its own wide-gamut space when the caller keeps it; answers
// the profile that travels with a kept raster.
std::optional<Bytes> manage_colour(decode::StoredImage& stored, bool keep_wide_gamut) {
  Bytes icc = std::move(stored.icc_profile);
  if (icc.empty() && stored.primaries == decode::SignalledPrimaries::display_p3) icc = colour::display_p3_profile();
  if (icc.empty()) return std::nullopt;
  switch (colour::classify_profile(icc)) {
    case colour::ProfileClass::unusable:
    case colour::ProfileClass::srgb:
      return std::nullopt;
    case colour::ProfileClass::wide:
      if (keep_wide_gamut) return icc;
      [[fallthrough]];
    case colour::ProfileClass::narrow:
      colour::convert_to_srgb(stored.rgba, icc);
      return std::nullopt;
  }
  return std::nullopt;
}

Result<DecodedImage> decode_opened(Opened opened, bool keep_wide_gamut) {
  const ImageProps& props = opened.props;
  if (std::uint64_t{props.width} * props.height > kMaxDecodedPixels)
    return fail("image is too large to process ({}x{})", props.oriented_width, props.oriented_height);
  auto stored = opened.decoder->decode();
  if (!stored) return fail(with_status(stored.error()));
  const std::uint32_t w = stored->rgba.width, h = stored->rgba.height;
  if (w == 0 || h == 0) return fail("invalid image dimensions ({}x{})", w, h);
  if (std::uint64_t{w} * h > kMaxDecodedPixels) return fail("image is too large to process ({}x{})", w, h);
  if (stored->alpha_premultiplied) unpremultiply_rgba(stored->rgba.pixels);
  DecodedImage out;
  out.icc_profile = manage_colour(*stored, keep_wide_gamut);
  if (props.has_alpha || stored->alpha_premultiplied) clear_transparent_colour(stored->rgba);
  out.rgba = stored->upright ? std::move(stored->rgba) : apply_exif_orientation(std::move(stored->rgba), props.orientation);
  out.props = props;
  return out;
}

// Reads up to `limit` bytes from the start of an open file.
Result<Bytes> read_prefix(int fd, std::uint64_t limit, const std::string& path) {
  Bytes out(static_cast<std::size_t>(limit));
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot open image: {}", text::to_valid_utf8(path));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

// How much of a file the header readers are first given; files whose headers reach further (or
// TIFF, whose directories may lie anywhere) are read whole.
constexpr std::uint64_t kProbePrefixBytes = 1 << 20;

}  // namespace

Result<DecodedImage> decode_image_bytes(ByteView bytes, bool keep_wide_gamut) {
  try {
    return decode_opened(TRY(open_source(bytes)), keep_wide_gamut);
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

Result<ImageProps> probe_image_bytes(ByteView bytes) {
  try {
    return TRY(open_source(bytes)).props;
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

Result<ImageProps> probe_image_path(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return fail("invalid file path: {}", text::to_valid_utf8(path));
  // Non-blocking, so that a named pipe given as a path cannot hold the worker; only regular
  // files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail("cannot open image: {}", text::to_valid_utf8(path));
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close_fd{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("cannot open image: {}", text::to_valid_utf8(path));
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  try {
    Bytes head = TRY(read_prefix(fd, std::min(size, kProbePrefixBytes), path));
    if (head.size() < size && decode::sniff_type_identifier(head) != "public.tiff") {
      if (auto props = probe_image_bytes(head)) return props;
    }
    if (head.size() < size) head = TRY(read_prefix(fd, size, path));
    return probe_image_bytes(head);
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

Result<RgbaImage> decode_gif_frame_bytes(ByteView bytes) {
  if (bytes.empty()) return fail("cannot decode GIF frame: invalid image data");
  try {
    return decode::decode_gif_first_frame(bytes);
  } catch (const std::bad_alloc&) {
    return fail("cannot decode GIF frame: out of memory");
  }
}

}  // namespace velmora::imaging
