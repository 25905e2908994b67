/*
 * Builds one canvas from a list of slots. compose_into validates the whole request, settles the
 * background, waits for the canvas's memory share and fills the canvas before any slot is read.
 * compose_slots then runs prepare_slot (read, decode, orient, fit, round) on several threads,
 * while place_slot pastes the results in list order, so a later slot covers an earlier one. During
 * that stage the canvas and the warning list change only in the ordered step. The path is a
 * template over the channel count: four for RGBA, three for the opaque canvas of a JPEG.
 */
#include "stitch/compose.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/ordered_work.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/orientation.h"
#include "imaging/reencode.h"

namespace velmora::stitch {

namespace {

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Later code leans on these checks: paste_pixels tests no bounds, and cover_box divides by the
// slot's sides.
Status validate(const CanvasSpec& spec, const std::vector<StitchSlot>& slots) {
  if (slots.empty()) return fail("at least one image is required to stitch");
  if (spec.width == 0 || spec.height == 0) return fail("invalid canvas dimensions ({}x{})", spec.width, spec.height);
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  const std::uint64_t pixels = std::uint64_t{spec.width} * spec.height;
  if (pixels > kMaxCanvasPixels)
    return fail("output canvas {}x{} ({:.1f}MP) exceeds the {}MP safety limit", spec.width, spec.height,
                static_cast<double>(pixels) / 1e6, kMaxCanvasPixels / 1'000'000);
  TRY(imaging::validate_format_dimensions(spec.format, spec.width, spec.height));
  for (std::size_t n = 0; n < slots.size(); ++n) {
    const StitchSlot& s = slots[n];
    if (s.width == 0 || s.height == 0) return fail("slot #{} has invalid dimensions ({}x{})", n, s.width, s.height);
    // Both sums are tested in 64 bits first, so the 32-bit sums in the bounds test below cannot
    // wrap.
    if (std::uint64_t{s.x} + s.width > kU32Max) return fail("slot #{} x coordinate overflow", n);
    if (std::uint64_t{s.y} + s.height > kU32Max) return fail("slot #{} y coordinate overflow", n);
    if (s.x + s.width > spec.width || s.y + s.height > spec.height)
      return fail("slot #{} ({}, {}, {}x{}) exceeds canvas bounds ({}x{})", n, s.x, s.y, s.width, s.height, spec.width,
                  spec.height);
    // The upper limit is needed besides the remainder: 450 is a multiple of 90, but orient has no
    // case for it and would leave the image unturned.
    if (s.rotate % 90 != 0 || s.rotate > 270)
      return fail("slot #{} has unsupported rotation {} (expected 0, 90, 180, or 270)", n, s.rotate);
  }
  return {};
}

template <unsigned Channels>
imaging::Raster<Channels> filled_canvas(std::uint32_t width, std::uint32_t height, imaging::Rgb colour,
                                        bool transparent) {
  // The pixel memory arrives zeroed, which is already the transparent fill.
  auto canvas = imaging::Raster<Channels>::uninitialised(width, height);
  if (transparent) return canvas;
  // With three channels the copies below stop after blue, so the 255 is used only as the alpha of
  // an RGBA canvas. One row is built pixel by pixel and then copied whole to the others.
  const std::uint8_t pixel[4] = {colour.r, colour.g, colour.b, 255};
  std::uint8_t* row = canvas.pixels.data();
  for (std::uint32_t i = 0; i < width; ++i) std::memcpy(row + i * Channels, pixel, Channels);
  for (std::uint32_t y = 1; y < height; ++y) std::memcpy(row + y * canvas.stride(), row, canvas.stride());
  return canvas;
}

// The system's reason alone, out of the reader's "cannot read {path}: {reason}".
std::string read_reason(const std::string& error, const std::string& display) {
  // An empty reason gives just the text to strip. prepare_slot puts the path in its own message,
  // so keeping the prefix would show it twice; an error of another shape passes whole.
  const std::string prefix = cannot_read(display, "");
  return error.starts_with(prefix) ? error.substr(prefix.size()) : error;
}

// The clamp comes before the cast because converting a float outside the byte's range is
// undefined.
std::uint8_t round_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// std::clamp lets NaN through, so cover_box replaces non-finite values before clamping.
double finite_or(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Contain may return an image smaller than the slot, with offsets that centre it; cover returns
// exactly the slot's size with both offsets 0. Either way the result stays inside the rectangle
// that validate checked against the canvas.
Result<imaging::RgbaImage> fitted_slot(const StitchSlot& slot, imaging::RgbaImage image, std::uint32_t& offset_x,
                                       std::uint32_t& offset_y) {
  offset_x = offset_y = 0;
  if (slot.fit == StitchFit::Contain) {
    const ContainFit fit = contain_fit(image.width, image.height, slot.width, slot.height);
    offset_x = fit.offset_x;
    offset_y = fit.offset_y;
    // A photo placed at its own size is used as it is, not copied.
    if (fit.width == image.width && fit.height == image.height) return image;
    return resample_rgba(image, fit.width, fit.height, std::nullopt);
  }
  const auto box = cover_box(image.width, image.height, slot.width, slot.height, slot.pan_x, slot.pan_y, slot.zoom);
  return resample_rgba(image, slot.width, slot.height, box);
}

// One slot made ready for pasting: everything but the paste, which must keep the list order.
struct PreparedSlot {
  imaging::RgbaImage image;
  // Canvas position of the image itself, with the contain offset already added.
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  // These two travel with the image so that place_slot can raise the warnings in list order, not
  // in the order the threads finish.
  std::uint32_t frame_count = 1;
  std::uint8_t bit_depth = 8;
};

// Takes neither the canvas nor the warnings, so several slots can be prepared at once. `number`
// serves only the messages and counts from 1.
Result<PreparedSlot> prepare_slot(const StitchSlot& slot, std::size_t number) {
  const ResolvedPath path = name_path(slot.input);
  auto bytes = read_source(path);
  if (!bytes)
    return fail("cannot read slot #{} ({}): {}", number, path.display, read_reason(bytes.error(), path.display));
  auto decoded = imaging::decode_image_bytes(*bytes, /*keep_wide_gamut=*/false);
  if (!decoded) return fail("cannot decode slot #{} ({}): {}", number, path.display, decoded.error());
  // The encoded bytes are done with. clear alone keeps the allocation, so shrink_to_fit asks for
  // it back before fitting needs more memory.
  bytes->clear();
  bytes->shrink_to_fit();
  PreparedSlot out;
  out.frame_count = decoded->props.frame_count;
  out.bit_depth = decoded->props.bit_depth;
  std::uint32_t offset_x = 0, offset_y = 0;
  // Orienting comes before fitting, so the fit, pan and crop apply to the picture as turned and
  // mirrored; a quarter turn swaps the sides they are computed from.
  out.image = TRY(
      fitted_slot(slot, orient(std::move(decoded->rgba), slot.rotate, slot.flip_h, slot.flip_v), offset_x, offset_y));
  // Rounding after the fit makes the radius count in canvas pixels and, with contain, follow the
  // picture's corners instead of the slot's. The band jumps in round_corners need a radius of at
  // least 1; 0 means square corners.
  if (slot.radius != 0) round_corners(out.image, slot.radius);
  out.x = slot.x + offset_x;
  out.y = slot.y + offset_y;
  return out;
}

template <class Canvas>
void place_slot(Canvas& canvas, std::vector<StitchWarning>& warnings, const PreparedSlot& slot) {
  if (slot.frame_count >= 2)
    push_warning_once(warnings, StitchWarningCode::MultiPage,
                      fmt::format("multi-page image detected ({} pages); used first page", slot.frame_count));
  if (slot.bit_depth > 8)
    push_warning_once(warnings, StitchWarningCode::BitDepth,
                      fmt::format("{}-bit source converted to 8-bit sRGB", slot.bit_depth));
  paste_over(canvas, slot.image, slot.x, slot.y);
}

// Slots are decoded and framed on several threads, and pasted one by one in list order. The
// caller holds the canvas's permit, so a helper works only with a permit of the largest slot
// that the limiter grants at once: one that waited could wait on the caller's own share.
template <class Canvas>
Status compose_slots(Canvas& canvas, std::vector<StitchWarning>& warnings, const std::vector<StitchSlot>& slots) {
  const std::size_t threads = processor_count();
  std::uint64_t largest = 0;
  // A helper may be handed any slot, so its permit is sized for the largest rectangle in the list.
  for (const StitchSlot& slot : slots) largest = std::max(largest, image_work_bytes(slot.width, slot.height));
  return run_ordered<PreparedSlot>(
      slots.size(), {threads, threads, largest}, [&](std::size_t n) { return prepare_slot(slots[n], n + 1); },
      [&](std::size_t, PreparedSlot slot) -> Status {
        // Pasting has no failure to report, since validate has already ruled out slots that leave
        // the canvas.
        place_slot(canvas, warnings, slot);
        return {};
      });
}

// Straight-alpha source-over onto a canvas of `Channels` bytes a pixel; an RGB canvas is opaque.
template <unsigned Channels>
void paste_pixels(imaging::Raster<Channels>& canvas, const imaging::RgbaImage& image, std::uint32_t x,
                  std::uint32_t y) {
  for (std::uint32_t j = 0; j < image.height; ++j) {
    const std::uint8_t* s = image.pixels.data() + j * image.stride();
    std::uint8_t* d = canvas.pixels.data() + (y + j) * canvas.stride() + std::size_t{x} * Channels;
    for (std::uint32_t i = 0; i < image.width; ++i, s += 4, d += Channels) {
      const std::uint8_t a = s[3];
      if (a == 0) continue;
      // An RGB pixel has no alpha byte to read, so it counts as 255.
      const std::uint8_t d_alpha = Channels == 4 ? d[Channels - 1] : 255;
      // An opaque source hides what is below, and an empty destination has no colour to mix in, so
      // both take the source pixel unchanged, alpha included on RGBA.
      if (a == 255 || d_alpha == 0) {
        std::memcpy(d, s, Channels);
        continue;
      }
      const float sa = a / 255.0f, da = d_alpha / 255.0f;
      // The colour is divided by oa because the result is stored unpremultiplied; oa is above 0,
      // as a = 0 was skipped. Example: value 200 at alpha 128 over 100 at alpha 128 gives oa of
      // about 0.752, so the colour becomes 167 and the alpha 192.
      const float oa = sa + da * (1 - sa);
      for (int c = 0; c < 3; ++c) d[c] = round_byte((sa * s[c] + da * d[c] * (1 - sa)) / oa);
      // Onto an opaque pixel oa is 1 (to within rounding): the alpha stays 255.
      if constexpr (Channels == 4) d[3] = round_byte(oa * 255);
    }
  }
}

}  // namespace

// The first detail wins: after a 3-page source has been reported, a 5-page one adds nothing.
void push_warning_once(std::vector<StitchWarning>& warnings, StitchWarningCode code, std::string detail) {
  if (std::ranges::any_of(warnings, [code](const StitchWarning& w) { return w.code == code; })) return;
  warnings.push_back({code, std::move(detail)});
}

Result<imaging::RgbaImage> resample_rgba(const imaging::RgbaImage& image, std::uint32_t width, std::uint32_t height,
                                         const std::optional<imaging::SourceBox>& box) {
  if (image.pixels.size() != image.stride() * image.height)
    return fail("invalid source buffer for resampling: {}x{} raster holds {} bytes", image.width, image.height,
                image.pixels.size());
  // A box rules out this shortcut even at equal sizes, because it may pick only part of the
  // source.
  if (!box && width == image.width && height == image.height) return image;
  imaging::ResampleOptions options;
  options.kernel = imaging::ResampleKernel::Lanczos3;
  options.box = box;
  auto out = imaging::resample(image, width, height, options);
  if (!out) {
    // The resampler's own prefix is dropped so that the message does not announce the failure
    // twice.
    constexpr std::string_view kPrefix = "resize failed: ";
    std::string_view reason = out.error();
    if (reason.starts_with(kPrefix)) reason.remove_prefix(kPrefix.size());
    return fail("image resample failed: {}", reason);
  }
  // The bounds check in validate assumed the requested size and paste_pixels walks the raster by
  // its own size, so a mismatch has to stop here.
  if (out->width != width || out->height != height || out->pixels.size() != out->stride() * height)
    return fail("resampled pixel buffer size mismatch");
  return out;
}

imaging::RgbaImage orient(imaging::RgbaImage image, std::uint16_t rotate, bool flip_h, bool flip_v) {
  // The EXIF transforms: 6 is a quarter turn clockwise, 3 a half turn, 8 three quarters; 2 and 4
  // mirror left-right and top-bottom.
  if (rotate == 90) image = imaging::apply_exif_orientation(std::move(image), 6);
  else if (rotate == 180) image = imaging::apply_exif_orientation(std::move(image), 3);
  else if (rotate == 270) image = imaging::apply_exif_orientation(std::move(image), 8);
  // The mirrors act on the turned picture, so the order matters: mirroring left-right before a
  // quarter turn equals mirroring top-bottom after it.
  if (flip_h) image = imaging::apply_exif_orientation(std::move(image), 2);
  if (flip_v) image = imaging::apply_exif_orientation(std::move(image), 4);
  return image;
}

// The whole image at the largest size the slot allows, enlarged if it is smaller. Example:
// 4000x3000 in 1000x1000 gives s = 0.25, a size of 1000x750 and offsets 0 and 125. When the spare
// space is odd, the extra pixel falls to the right or bottom.
ContainFit contain_fit(std::uint32_t iw, std::uint32_t ih, std::uint32_t sw, std::uint32_t sh) {
  const double s = std::min(double(sw) / iw, double(sh) / ih);
  ContainFit fit;
  // The lower bound keeps a very thin image visible: 10000x10 in 100x100 would round to a height
  // of 0 and gets 1.
  fit.width = static_cast<std::uint32_t>(std::clamp(std::round(s * iw), 1.0, double(sw)));
  fit.height = static_cast<std::uint32_t>(std::clamp(std::round(s * ih), 1.0, double(sh)));
  fit.offset_x = (sw - fit.width) / 2;
  fit.offset_y = (sh - fit.height) / 2;
  return fit;
}

// The source area that fills the slot: the largest crop of the slot's ratio, shrunk by the zoom,
// then placed by the pan. Example: 4000x3000 into 1000x1000 with zoom 2 and pan_x 0.5 starts as
// 3000x3000, shrinks to 1500x1500 and leaves 2500 to move across, so left is 1.5 * 2500 / 2 =
// 1875; with pan_y 0, top is 750.
imaging::SourceBox cover_box(std::uint32_t iw, std::uint32_t ih, std::uint32_t sw, std::uint32_t sh, double pan_x,
                             double pan_y, double zoom) {
  const double w = iw, h = ih;
  // Shifted from -1..1 to 0..2, so that half of it is the share of the free space before the crop.
  const double px = 1 + std::clamp(finite_or(pan_x, 0), -1.0, 1.0);
  const double py = 1 + std::clamp(finite_or(pan_y, 0), -1.0, 1.0);
  const double z = std::clamp(finite_or(zoom, 1), 1.0, 4.0);
  double crop_w = w, crop_h = h;
  if (w / h > double(sw) / sh) crop_w = double(sw) / sh * h;
  else crop_h = double(sh) / sw * w;
  crop_w = std::clamp(crop_w / z, 1.0, w);
  crop_h = std::clamp(crop_h / z, 1.0, h);
  const double max_x = std::max(w - crop_w, 0.0);
  const double max_y = std::max(h - crop_h, 0.0);
  imaging::SourceBox box;
  box.left = std::clamp(px * max_x / 2, 0.0, max_x);
  box.top = std::clamp(py * max_y / 2, 0.0, max_y);
  // Trims rounding error, so that the box does not end past the source's edge.
  box.width = std::min(crop_w, w - box.left);
  box.height = std::min(crop_h, h - box.top);
  return box;
}

void round_corners(imaging::RgbaImage& image, std::uint32_t radius) {
  const std::uint32_t w = image.width, h = image.height;
  // From here on half the short side is at least 1, so a nonzero radius stays nonzero after the
  // cap.
  if (std::min(w, h) < 2) return;
  const std::uint32_t r = std::min(radius, std::min(w, h) / 2);
  const float rf = static_cast<float>(r);
  // Distance along one axis from the centre of pixel i to the centre of the nearer corner's arc,
  // valid inside the bands. With n = 100 and rf = 10, pixels 0 and 99 both give 9.5.
  const auto offset = [rf](std::uint32_t i, std::uint32_t n) {
    const float c = static_cast<float>(i) + 0.5f;
    return c < rf ? rf - c : c - (static_cast<float>(n) - rf);
  };
  // Only the bands r pixels deep along the edges reach a corner: left [0, r), right [w - r, w).
  for (std::uint32_t j = 0; j < h; ++j) {
    if (j == r && h - r > j) j = h - r;
    const float dy = offset(j, h);
    std::uint8_t* row = image.pixels.data() + j * image.stride();
    for (std::uint32_t i = 0; i < w; ++i) {
      if (i == r && w - r > i) i = w - r;
      const float dx = offset(i, w);
      // Signed distance of the pixel's centre from the arc, positive outside. Alpha falls over the
      // one pixel around it to smooth the edge: at d = 0 half is kept, so 255 becomes 128. Scaling
      // the old alpha keeps transparent pixels transparent.
      const float d = std::sqrt(dx * dx + dy * dy) - rf;
      if (d <= -0.5f) continue;
      std::uint8_t& alpha = row[i * 4 + 3];
      alpha = d >= 0.5f ? 0 : std::min<std::uint8_t>(255, round_byte(alpha * std::clamp(0.5f - d, 0.0f, 1.0f)));
    }
  }
}

void paste_over(imaging::RgbaImage& canvas, const imaging::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  paste_pixels(canvas, image, x, y);
}

void paste_over(imaging::RgbImage& canvas, const imaging::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  paste_pixels(canvas, image, x, y);
}

namespace {

template <unsigned Channels>
Result<StitchCanvas> compose_into(const CanvasSpec& spec, const std::vector<StitchSlot>& slots) {
  // Comes first so that a bad size neither waits for a permit nor allocates a canvas.
  TRY(validate(spec, slots));
  StitchCanvas canvas;
  canvas.background = TRY(imaging::background_or_white(spec.background));
  bool transparent = spec.transparent_background;
  if (transparent && spec.format == imaging::OutputFormat::Jpeg) {
    push_warning_once(canvas.warnings, StitchWarningCode::AlphaFlattened,
                      "JPEG does not support transparency; flattened onto background color");
    transparent = false;
  }
  // The canvas, and the encoder after it, hold memory as an image of its size does: it waits for
  // its share like a decode.
  canvas.work = WorkLimiter::global().acquire(image_work_bytes(spec.width, spec.height));
  // Just one of the two rasters is filled, so a caller must read the one that belongs to the
  // function it called.
  if constexpr (Channels == 3) {
    canvas.rgb = filled_canvas<3>(spec.width, spec.height, canvas.background, false);
    TRY(compose_slots(canvas.rgb, canvas.warnings, slots));
  } else {
    canvas.image = filled_canvas<4>(spec.width, spec.height, canvas.background, transparent);
    TRY(compose_slots(canvas.image, canvas.warnings, slots));
  }
  return canvas;
}

}  // namespace

Result<StitchCanvas> compose_canvas(const CanvasSpec& spec, const std::vector<StitchSlot>& slots) {
  return compose_into<4>(spec, slots);
}

// The channel count is fixed here, but the alpha warning and the format's size check follow
// spec.format, so the spec should say Jpeg.
Result<StitchCanvas> compose_jpeg_canvas(const CanvasSpec& spec, const std::vector<StitchSlot>& slots) {
  return compose_into<3>(spec, slots);
}

}  // namespace velmora::stitch
