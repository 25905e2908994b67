/*
 * Turns a source image into the fields the renderer reads, and answers the prepare command from
 * the cache where it can. The alpha channel is cut to a yes/no mask, cleaned, measured for its
 * bounding box and copied into the middle of a larger transparent canvas. Smoothing then rewrites
 * that mask, and the distance field is taken from the rewritten one, so the two steps cannot be
 * swapped. Previews are written before an entry is stored, so a failed write leaves the cache as
 * it was. No lock is held during the work: two calls with the same key may both prepare, and the
 * later store replaces the earlier.
 */
#include "outline/prepare.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/paths.h"
#include "core/preview_store.h"
#include "imaging/distance.h"
#include "imaging/encode.h"
#include "imaging/model_source.h"
#include "imaging/resample.h"
#include "models/installed.h"

namespace velmora::outline {
namespace {

// Counted on the padded canvas, not the source. A subject filling 12000x12000 gets 1200 pixels of
// padding a side, and 14400x14400 is 207,360,000 pixels, so it is refused.
constexpr std::uint64_t kMaxWorkPixels = 200'000'000;

std::uint32_t round_u32(float v) { return static_cast<std::uint32_t>(std::lround(v)); }

// The minimums start at the far edge and the maximums at 0, so the first set pixel fixes all four.
// The maximums are inclusive, hence the + 1 in the size. An empty mask gives the whole image, with
// sides of at least 1, so the sizes derived from the box are never zero.
OutlineBox bounding_box(const std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h) {
  std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  bool any = false;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (mask[std::size_t{y} * w + x]) {
        any = true;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (!any) return {0, 0, std::max(w, 1u), std::max(h, 1u)};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The padded mask, smoothed when asked: two box blurs and the 0.5 threshold, the soft mask a
// radius-1 blur of the result.
std::vector<float> smooth_mask(std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h, float smoothness,
                               std::uint32_t ref_dim) {
  // NaN would pass through clamp and fail the comparison below, so it is turned into 0, meaning no
  // smoothing.
  const float s = std::clamp(std::isnan(smoothness) ? 0.0f : smoothness, 0.0f, 1.0f);
  std::vector<float> as_floats(mask.size());
  for (std::size_t i = 0; i < mask.size(); ++i) as_floats[i] = mask[i] ? 1.0f : 0.0f;
  if (s <= 0.005f) return as_floats;
  // The radius grows with the subject: a longest side of 1000 at smoothness 0.5 gives 8 × 0.5 = 4
  // pixels, while 3000 at 1.0 gives 24, held to 12.
  const auto r =
      static_cast<std::uint32_t>(std::clamp<long>(std::lround((static_cast<float>(ref_dim) * 0.008f) * s), 1, 12));
  const auto blurred = box_blur(box_blur(as_floats, w, h, r), w, h, r);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    // The caller's mask is overwritten on purpose: the distance field is computed from it next and
    // has to follow the smoothed edge.
    mask[i] = blurred[i] >= 0.5f;
    as_floats[i] = mask[i] ? 1.0f : 0.0f;
  }
  return box_blur(as_floats, w, h, 1);
}

std::uint64_t stem_hash(const PreparedOutlineKey& key) {
  // FNV-1a over the path and the three settings: stable across runs, which std::hash is not bound to be.
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (char c : key.input) mix(static_cast<unsigned char>(c));
  // The 0 byte marks where the path ends and the settings begin. The file time is not mixed in, so
  // the hash alone does not tell two versions of a file apart.
  mix(0), mix(key.auto_cutout), mix(key.denoise), mix(key.smoothness_percent);
  return h;
}

// The hash repeats for equal settings, so the running number separates names within one process
// and the time separates names from different runs, where the numbering starts again.
std::string preview_stem(const PreparedOutlineKey& key) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), 0);
  return fmt::format("{:016x}-{}-{}", stem_hash(key), ms, next_file_number());
}

Result<std::filesystem::path> write_file(const std::filesystem::path& path, const imaging::Bytes& bytes,
                                         std::string_view what) {
  if (const int error = write_new_file(path, bytes); error != 0)
    return fail("cannot write {} preview PNG: {}", what, std::error_code(error, std::generic_category()).message());
  return path;
}

Result<imaging::Bytes> sdf_png(const PreparedOutline& p) {
  const auto d = resample_bilinear(*p.distance, p.work_width, p.work_height, p.preview_width, p.preview_height);
  const auto soft = resample_bilinear(*p.soft_mask, p.work_width, p.work_height, p.preview_width, p.preview_height);
  auto image = imaging::RgbaImage::uninitialised(p.preview_width, p.preview_height);
  for (std::size_t i = 0; i < d.size(); ++i) {
    // The distance becomes a fraction of the maximum before it is split in two bytes. With a
    // maximum of 280, a distance of 70 is 0.25, which rounds to 16384 and is stored as red 64,
    // green 0. Distances beyond the maximum saturate at 65535.
    const auto q = static_cast<std::uint32_t>(std::lround(std::clamp(d[i] / p.max_distance_px, 0.0f, 1.0f) * 65535));
    std::uint8_t* px = image.pixels.data() + i * 4;
    px[0] = static_cast<std::uint8_t>(q >> 8), px[1] = static_cast<std::uint8_t>(q & 0xff);
    px[2] = static_cast<std::uint8_t>(std::min<long>(std::lround(std::clamp(soft[i], 0.0f, 1.0f) * 255), 255));
    px[3] = 255;
  }
  return imaging::encode_png_bytes(image);
}

}  // namespace

std::vector<float> distance_field(const std::vector<std::uint8_t>& mask, std::uint32_t width, std::uint32_t height,
                                  float max_distance) {
  auto field = imaging::distance::squared_distance_transform(std::span<const std::uint8_t>(mask), width, height);
  for (float& d : field) {
    if (d >= imaging::distance::kInfiniteThreshold) d = max_distance;
    else if (d <= 0) d = 0;
    else d = std::max(std::sqrt(d) - 0.5f, 0.0f);
  }
  return field;
}

Result<PreparedOutline> prepare_outline_canvas(removebg::RemoveBgManager& removebg,
                                               const std::optional<std::filesystem::path>& model,
                                               const std::string& input, float smoothness, bool auto_cutout,
                                               bool denoise) {
  PreparedOutline p;
  p.key = make_key(input, auto_cutout, denoise, smoothness);
  auto [decoded, bytes_in] = TRY(imaging::read_model_source(resolve_path(input)));
  imaging::RgbaImage rgba = std::move(decoded.rgba);
  const std::uint32_t w = rgba.width, h = rgba.height;
  p.bytes_in = bytes_in;
  p.source_format = decoded.props.format;
  p.source_width = w, p.source_height = h;
  // Asked before the cut-out, which replaces the alpha, so the answer describes the file as it was
  // read.
  p.has_source_alpha = has_usable_alpha(rgba);
  if (auto_cutout) {
    if (!model) return fail("BiRefNet_lite model is required for automatic subject cutout");
    // The result is indexed below with the width and height of the decoded image, so it has to
    // come back at that same size.
    rgba = TRY(removebg.cutout_rgba(*model, rgba)).image;
  }
  std::vector<std::uint8_t> mask(std::size_t{w} * h);
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = rgba.pixels[i * 4 + 3] >= 128;
  // Specks leave the mask only. Their pixels stay in the picture, so they are still drawn but get
  // no outline and do not widen the box.
  if (denoise) remove_specks(mask, w, h);
  p.bbox = bounding_box(mask, w, h);
  p.ref_dim = std::max({p.bbox.width, p.bbox.height, 1u});
  // Room for the outline on each side: a subject of 1000 gets 280 pixels, one of 50 gets the
  // minimum 16 instead of 14, and one of 5000 gets 1200 instead of 1400.
  p.pad_px = static_cast<std::uint32_t>(std::clamp(std::ceil(static_cast<float>(p.ref_dim) * 0.28f), 16.0f, 1200.0f));
  const std::uint32_t W = w + 2 * p.pad_px, H = h + 2 * p.pad_px;
  // Multiplied in 64 bits, as the product can exceed 32, and checked before the canvas-sized
  // buffers are allocated.
  if (std::uint64_t{W} * H > kMaxWorkPixels) return fail("padded work canvas {}x{} exceeds safe memory limit", W, H);
  p.work_width = W, p.work_height = H;
  p.max_distance_px = static_cast<float>(std::max(p.pad_px, 1u));

  auto padded =
      std::make_shared<imaging::RgbaImage>(imaging::RgbaImage{W, H, imaging::PixelBytes(std::size_t{W} * H * 4, 0)});
  std::vector<std::uint8_t> work_mask(std::size_t{W} * H, 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    // A pixel index into the work canvas: used as it is for the one-byte mask and times 4 for the
    // RGBA bytes.
    const std::size_t row = std::size_t{y + p.pad_px} * W + p.pad_px;
    std::memcpy(padded->pixels.data() + row * 4, rgba.pixels.data() + std::size_t{y} * w * 4, std::size_t{w} * 4);
    std::memcpy(work_mask.data() + row, mask.data() + std::size_t{y} * w, w);
  }
  // Swapping with an empty buffer gives the memory back now; the source pixels are no longer
  // needed and the float fields come next.
  imaging::PixelBytes().swap(rgba.pixels);
  p.soft_mask = std::make_shared<const std::vector<float>>(smooth_mask(work_mask, W, H, smoothness, p.ref_dim));
  p.distance = std::make_shared<const std::vector<float>>(distance_field(work_mask, W, H, p.max_distance_px));
  p.padded = std::move(padded);

  const std::uint32_t longest = std::max(W, H);
  const float small_scale = longest > 512 ? 512.0f / static_cast<float>(longest) : 1.0f;
  p.small_width = std::max(round_u32(static_cast<float>(W) * small_scale), 16u);
  p.small_height = std::max(round_u32(static_cast<float>(H) * small_scale), 16u);
  // Only the grid shrinks; the values remain distances in work pixels. A 1560x1060 canvas gives a
  // 512x348 field, and the floor of 16 keeps a very elongated canvas from collapsing to a few
  // rows.
  p.small_field =
      std::make_shared<const std::vector<float>>(resample_bilinear(*p.distance, W, H, p.small_width, p.small_height));
  const float preview_scale = longest > 1280 ? 1280.0f / static_cast<float>(longest) : 1.0f;
  p.preview_width = std::max(round_u32(static_cast<float>(W) * preview_scale), 1u);
  p.preview_height = std::max(round_u32(static_cast<float>(H) * preview_scale), 1u);
  return p;
}

Status write_prepare_previews(OutlineManager& manager, const std::filesystem::path& dir, PreparedOutline& p) {
  std::error_code ec;
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (ec) return fail("cannot create outline preview dir: {}", ec.message());
  if (auto made = ensure_private_dir(dir); !made) return fail("cannot create outline preview dir: {}", made.error());
  const std::string stem = preview_stem(p.key);
  // Declared outside the branch because fg may point to it until the PNG is encoded. Without
  // resizing, fg points at the shared canvas and nothing is copied.
  imaging::RgbaImage scaled;
  const imaging::RgbaImage* fg = p.padded.get();
  if (p.preview_width != p.work_width || p.preview_height != p.work_height) {
    auto resized = imaging::resample(*p.padded, p.preview_width, p.preview_height);
    if (!resized) return fail("preview resize failed: {}", resized.error());
    scaled = std::move(*resized);
    fg = &scaled;
  }
  const auto fg_path = TRY(write_file(dir / (stem + "-fg.png"), TRY(imaging::encode_png_bytes(*fg)), "fg"));
  const auto sdf_path = TRY(write_file(dir / (stem + "-sdf.png"), TRY(sdf_png(p)), "sdf"));
  // Both paths are set together once both writes have succeeded, so a new entry never carries half
  // a pair.
  p.fg_preview = fg_path, p.sdf_preview = sdf_path;
  manager.record_preview_file(fg_path);
  manager.record_preview_file(sdf_path);
  return {};
}

namespace {

OutlinePrepareResponse response_of(const PreparedOutline& p, const std::string& input, bool cached,
                                   std::chrono::steady_clock::time_point start) {
  OutlinePrepareResponse r;
  // Taken from the request, not from the cached key, which may spell the same path differently.
  r.input = input;
  r.source_format = p.source_format;
  r.bytes_in = p.bytes_in;
  r.source_width = p.source_width, r.source_height = p.source_height;
  r.has_source_alpha = p.has_source_alpha;
  r.ref_dim = p.ref_dim;
  r.bbox = p.bbox;
  r.pad_px = p.pad_px;
  r.work_width = p.work_width, r.work_height = p.work_height;
  r.preview_width = p.preview_width, r.preview_height = p.preview_height;
  r.max_distance_px = p.max_distance_px;
  r.fg_preview_path = p.fg_preview ? models::path_text(*p.fg_preview) : std::string();
  r.sdf_preview_path = p.sdf_preview ? models::path_text(*p.sdf_preview) : std::string();
  r.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  r.cached = cached;
  return r;
}

// No path, a missing file and a failed check all count as absent, which makes the caller write the
// pair again.
bool exists(const std::optional<std::filesystem::path>& path) {
  std::error_code ec;
  return path && std::filesystem::exists(*path, ec);
}

}  // namespace

Result<OutlinePrepareResponse> prepare_outline_file(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                                                    const std::optional<std::filesystem::path>& model,
                                                    const std::filesystem::path& preview_dir,
                                                    const OutlinePrepareRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const auto key = make_key(request.input, request.auto_cutout, request.denoise, request.smoothness);
  if (auto hit = manager.find_prepared(key)) {
    if (exists(hit->fg_preview) && exists(hit->sdf_preview)) return response_of(*hit, request.input, true, start);
    TRY(write_prepare_previews(manager, preview_dir, *hit));
    // The hit is a copy, so the new paths must be stored back; otherwise the cached entry would
    // keep naming the old files and each call would write another pair.
    manager.store_prepared(*hit);
    return response_of(*hit, request.input, true, start);
  }
  auto prepared = TRY(
      prepare_outline_canvas(removebg, model, request.input, request.smoothness, request.auto_cutout, request.denoise));
  TRY(write_prepare_previews(manager, preview_dir, prepared));
  manager.store_prepared(prepared);
  return response_of(prepared, request.input, false, start);
}

}  // namespace velmora::outline
