// The decoding entry points: sniff, read the properties by the system's rules, refuse images
// over the pixel limit before any pixel is decoded, decode, manage colour, make alpha straight
// and turn the raster upright.

#include "imaging/decode.h"

#include <limits>
#include <new>
#include <utility>

#include "core/source_file.h"
#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/area_reduce.h"
#include "imaging/colour.h"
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
  p.frame_count =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(h.frame_count, std::numeric_limits<std::uint32_t>::max()));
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
Result<Opened> open_source(ByteView bytes, const decode::ByteSource* more = nullptr) {
  if (bytes.empty()) return fail("cannot decode image: invalid image data");
  const std::string_view type = decode::sniff_type_identifier(bytes);
  if (type.empty()) return fail(with_status(ImageStatus::UnknownType));
  Opened opened{decode::make_decoder(type, bytes, more), {}};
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
  if (icc.empty() && stored.primaries == decode::SignalledPrimaries::DisplayP3) icc = colour::display_p3_profile();
  if (icc.empty()) return std::nullopt;
  switch (colour::classify_profile(icc)) {
    case colour::ProfileClass::Unusable:
    case colour::ProfileClass::Srgb: return std::nullopt;
    case colour::ProfileClass::Wide:
      if (keep_wide_gamut) return icc;
      [[fallthrough]];
    case colour::ProfileClass::Narrow: colour::convert_to_srgb(stored.rgba, icc); return std::nullopt;
  }
  return std::nullopt;
}

Result<DecodedImage> decode_opened(Opened opened, bool keep_wide_gamut, WorkLimiter::Permit work = {}) {
  const ImageProps& props = opened.props;
  if (std::uint64_t{props.width} * props.height > kMaxDecodedPixels)
    return fail("image is too large to process ({}x{})", props.oriented_width, props.oriented_height);
  if (!work) work = WorkLimiter::global().acquire(image_work_bytes(props.width, props.height));
  auto stored = opened.decoder->decode();
  if (!stored) return fail(with_status(stored.error()));
  const std::uint32_t w = stored->rgba.width, h = stored->rgba.height;
  if (w == 0 || h == 0) return fail("invalid image dimensions ({}x{})", w, h);
  if (std::uint64_t{w} * h > kMaxDecodedPixels) return fail("image is too large to process ({}x{})", w, h);
  if (stored->alpha_premultiplied) unpremultiply_rgba(stored->rgba.pixels);
  DecodedImage out;
  out.work = std::move(work);
  out.icc_profile = manage_colour(*stored, keep_wide_gamut);
  if (props.has_alpha || stored->alpha_premultiplied) clear_transparent_colour(stored->rgba);
  out.rgba =
      stored->upright ? std::move(stored->rgba) : apply_exif_orientation(std::move(stored->rgba), props.orientation);
  out.props = props;
  return out;
}

// What decode_opened makes of an upright, opaque, profile-free grey PNG is its grey levels
// widened: such a file is read as the levels alone, with the same checks and failures.
Result<DecodedGreyOrRgba> decode_opened_keep_grey(Opened opened) {
  const ImageProps& props = opened.props;
  if (props.format != SourceFormat::Png || props.orientation != 1 || props.has_alpha || props.bit_depth > 8)
    return DecodedGreyOrRgba{TRY(decode_opened(std::move(opened), false)), std::nullopt};
  if (std::uint64_t{props.width} * props.height > kMaxDecodedPixels)
    return fail("image is too large to process ({}x{})", props.oriented_width, props.oriented_height);
  auto work = WorkLimiter::global().acquire(image_work_bytes(props.width, props.height));
  auto grey = opened.decoder->decode_plain_grey();
  if (!grey) return DecodedGreyOrRgba{TRY(decode_opened(std::move(opened), false, std::move(work))), std::nullopt};
  if (!*grey) return fail(with_status(grey->error()));
  const std::uint32_t w = (*grey)->width, h = (*grey)->height;
  if (w == 0 || h == 0) return fail("invalid image dimensions ({}x{})", w, h);
  if (std::uint64_t{w} * h > kMaxDecodedPixels) return fail("image is too large to process ({}x{})", w, h);
  DecodedGreyOrRgba out;
  out.image.work = std::move(work);
  out.image.props = props;
  out.grey = std::move(**grey);
  return out;
}

// The size a thumbnail of at most `max_edge` takes in the stored orientation: the longer side
// brought to the edge, the other in proportion (at least 1); a smaller image keeps its size.
std::pair<std::uint32_t, std::uint32_t> reduced_size(std::uint32_t w, std::uint32_t h, std::uint32_t max_edge) {
  const std::uint64_t longer = std::max(w, h);
  if (longer <= max_edge) return {w, h};
  auto side = [&](std::uint64_t s) {
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (s * max_edge + longer / 2) / longer));
  };
  return {side(w), side(h)};
}

Result<DecodedImage> decode_opened_reduced(Opened opened, std::uint32_t max_edge) {
  const ImageProps& props = opened.props;
  if (props.width == 0 || props.height == 0) return fail("invalid image dimensions ({}x{})", props.width, props.height);
  const auto [w, h] = reduced_size(props.width, props.height, max_edge);
  // Whether the decoder can shrink while decoding is known only once it tries: the full size
  // is what it may need.
  auto work = WorkLimiter::global().acquire(image_work_bytes(props.width, props.height));
  auto reduced = opened.decoder->decode_reduced(w, h);
  if (!reduced) {
    if (std::uint64_t{props.width} * props.height > kMaxDecodedPixels)
      return fail("image is too large to process ({}x{})", props.oriented_width, props.oriented_height);
    reduced = opened.decoder->decode();
  }
  if (!*reduced) return fail(with_status(reduced->error()));
  decode::StoredImage& stored = **reduced;
  if (stored.rgba.width == 0 || stored.rgba.height == 0)
    return fail("invalid image dimensions ({}x{})", stored.rgba.width, stored.rgba.height);
  if (stored.rgba.width != w || stored.rgba.height != h) {
    stored.rgba = area_reduce(stored.rgba, w, h, stored.alpha_premultiplied);
  } else if (stored.alpha_premultiplied) {
    unpremultiply_rgba(stored.rgba.pixels);
  }
  DecodedImage out;
  out.icc_profile = manage_colour(stored, false);
  if (props.has_alpha) clear_transparent_colour(stored.rgba);
  out.rgba =
      stored.upright ? std::move(stored.rgba) : apply_exif_orientation(std::move(stored.rgba), props.orientation);
  out.props = props;
  return out;
}

// An open file read on demand, for the header readers that look past the first bytes: what lies
// in the bytes already read is served from them, the rest read where it lies.
class FileSource final : public decode::ByteSource {
 public:
  FileSource(const SourceFile& file, ByteView head) : file_(file), head_(head) {}
  std::uint64_t size() const override { return file_.size(); }
  bool read(std::uint64_t offset, std::size_t length, Bytes& out) const override {
    const std::uint64_t size = file_.size();
    const std::uint64_t n = offset < size ? std::min<std::uint64_t>(length, size - offset) : 0;
    if (offset + n <= head_.size()) {
      out.assign(head_.begin() + static_cast<std::ptrdiff_t>(offset),
                 head_.begin() + static_cast<std::ptrdiff_t>(offset + n));
      return true;
    }
    int error = 0;
    return file_.read_at(offset, n, out, error);
  }

 private:
  const SourceFile& file_;
  ByteView head_;
};

// How much of a file the header readers are given first, and then; a header that does not fit
// even the second is read from the whole file.
constexpr std::uint64_t kProbePrefixBytes = 64 << 10;
constexpr std::uint64_t kProbeLongPrefixBytes = 1 << 20;

bool is_source_type(std::string_view type) {
  return type == "public.jpeg" || type == "public.png" || type == "org.webmproject.webp" || type == "public.heic" ||
         type == "public.heif" || type == "public.tiff";
}

Result<ImageProps> probe_open_file(const SourceFile& file) {
  const std::uint64_t size = file.size();
  Bytes head = TRY(file.read_prefix(kProbePrefixBytes));
  // What the first bytes already decide (not an image, not a source format) needs no more.
  if (head.size() == size || !is_source_type(decode::sniff_type_identifier(head))) return probe_image_bytes(head);
  // The decoder keeps a pointer to the source: the record goes before the source does.
  auto with_rest = [&](ByteView first) -> std::optional<ImageProps> {
    const FileSource rest(file, first);
    if (auto opened = open_source(first, &rest)) return opened->props;
    return std::nullopt;
  };
  if (auto props = with_rest(head)) return *props;
  if (size > kProbeLongPrefixBytes) {
    head = TRY(file.read_prefix(kProbeLongPrefixBytes));
    if (auto props = with_rest(head)) return *props;
  }
  head = TRY(file.read_all());
  return probe_image_bytes(head);
}

}  // namespace

Result<SourceFile> open_image_source(const ResolvedPath& path) {
  const std::string& native = path.path.native();
  if (native.empty() || native.find('\0') != std::string::npos) return fail("invalid file path: {}", path.display);
  auto file = SourceFile::open(path);
  if (!file) return fail("cannot open image: {}", path.display);
  return file;
}

Result<DecodedImage> decode_image_bytes(ByteView bytes, bool keep_wide_gamut) {
  try {
    return decode_opened(TRY(open_source(bytes)), keep_wide_gamut);
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

Result<DecodedImage> decode_image_bytes(ByteView bytes, bool keep_wide_gamut, WorkLimiter::Permit work) {
  try {
    return decode_opened(TRY(open_source(bytes)), keep_wide_gamut, std::move(work));
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

Result<DecodedGreyOrRgba> decode_image_bytes_keep_grey(ByteView bytes) {
  try {
    return decode_opened_keep_grey(TRY(open_source(bytes)));
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

WorkLimiter::Permit work_permit_for(const ResolvedPath& path) {
  const auto props = [&]() -> Result<ImageProps> { return probe_image_source(TRY(SourceFile::open(path))); }();
  if (!props || std::uint64_t{props->width} * props->height > kMaxDecodedPixels) return {};
  return WorkLimiter::global().acquire(image_work_bytes(props->width, props->height));
}

Result<DecodedImage> decode_image_bytes_at_least(ByteView bytes, bool keep_wide_gamut, std::uint32_t min_width,
                                                 std::uint32_t min_height, WorkLimiter::Permit work) {
  try {
    Opened opened = TRY(open_source(bytes));
    const ImageProps props = opened.props;
    const bool turned = props.orientation >= 5;
    const std::uint32_t w = std::min(turned ? min_height : min_width, props.width);
    const std::uint32_t h = std::min(turned ? min_width : min_height, props.height);
    if (props.format != SourceFormat::Jpeg || w == 0 || h == 0 || (w == props.width && h == props.height) ||
        std::uint64_t{props.width} * props.height > kMaxDecodedPixels)
      return decode_opened(std::move(opened), keep_wide_gamut, std::move(work));
    // The decoder may find it cannot shrink only once it tries: the full size is what it may need.
    if (!work) work = WorkLimiter::global().acquire(image_work_bytes(props.width, props.height));
    auto reduced = opened.decoder->decode_reduced(w, h);
    if (!reduced) return decode_opened(std::move(opened), keep_wide_gamut, std::move(work));
    if (!*reduced) return fail(with_status(reduced->error()));
    decode::StoredImage& stored = **reduced;
    if (stored.rgba.width == 0 || stored.rgba.height == 0)
      return fail("invalid image dimensions ({}x{})", stored.rgba.width, stored.rgba.height);
    DecodedImage out;
    out.work = std::move(work);
    out.icc_profile = manage_colour(stored, keep_wide_gamut);
    out.rgba = apply_exif_orientation(std::move(stored.rgba), props.orientation);
    out.props = props;
    return out;
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

Result<DecodedImage> decode_image_reduced(ByteView bytes, std::uint32_t max_edge) {
  try {
    return decode_opened_reduced(TRY(open_source(bytes)), std::max<std::uint32_t>(max_edge, 1));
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

Result<ImageProps> probe_image_source(const SourceFile& file) {
  try {
    return probe_open_file(file);
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

Result<ImageProps> probe_image_path(const std::string& path) {
  return probe_image_source(TRY(open_image_source(name_path(path))));
}

Result<DecodedImage> decode_image_source_reduced(const SourceFile& file, std::uint32_t max_edge) {
  try {
    max_edge = std::max<std::uint32_t>(max_edge, 1);
    const Bytes head = TRY(file.read_prefix(kProbePrefixBytes));
    const std::string_view type = decode::sniff_type_identifier(head);
    if (head.size() < file.size() && (type == "public.jpeg" || type == "public.tiff")) {
      const FileSource rest(file, head);
      return decode_opened_reduced(TRY(open_source(head, &rest)), max_edge);
    }
    return decode_image_reduced(TRY(file.read_all()), max_edge);
  } catch (const std::bad_alloc&) {
    return fail("cannot decode image: out of memory");
  }
}

Result<DecodedImage> decode_image_path_reduced(const std::string& path, std::uint32_t max_edge) {
  return decode_image_source_reduced(TRY(open_image_source(name_path(path))), max_edge);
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
