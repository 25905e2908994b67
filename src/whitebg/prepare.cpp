/*
 * Turns a source image into a cropped foreground and, when asked, a PNG preview of it.
 * prepare_asset tries the manager's cache first; on a miss it decodes, optionally cuts out and
 * crops, writes and records the preview, and stores the asset. A hit whose preview is gone gets a
 * new one from the cached foreground, with no decoding or model run. prepare_white_bg_file wraps
 * this for one request and reports sizes and timing.
 */
#include "whitebg/prepare.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include "core/file_time.h"
#include "core/paths.h"
#include "core/preview_store.h"
#include "imaging/encode.h"
#include "imaging/model_source.h"
#include "imaging/reencode.h"
#include "imaging/resample.h"
#include "models/installed.h"
#include "removebg/manager.h"
#include "whitebg/compose.h"

namespace velmora::whitebg {
namespace {

// Shared by the whole process, so two previews of one path made within the same millisecond still
// get different names.
std::atomic<std::uint64_t> preview_counter{0};

// FNV-1a: a stable 64-bit name for the source path.
std::uint64_t path_hash(const std::string& path) {
  // The product wraps modulo 2^64, which unsigned arithmetic defines. Reading bytes as unsigned
  // char keeps values above 127 from being sign-extended into the upper bits of the xor.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : path) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

std::uint64_t now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A clock set before 1970 gives a negative count, which would turn into a huge number if cast as
  // it is.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) { return imaging::elapsed_ms_since(start); }

Result<Prepared> make_asset(const ModelContext& model, const std::string& source_path, bool auto_cutout,
                            std::optional<std::int64_t> modified) {
  auto [decoded, bytes_in] = TRY(imaging::read_model_source(resolve_path(source_path)));
  PreparedAsset asset;
  asset.source_path = source_path;
  asset.modified_ns = modified;
  asset.bytes_in = bytes_in;
  asset.source_width = decoded.rgba.width, asset.source_height = decoded.rgba.height;
  asset.auto_cutout = auto_cutout;
  asset.source_format = decoded.props.format;
  if (auto_cutout) {
    // Checked after decoding, so an unreadable file reports its own error even when the model is
    // absent too.
    if (!model.model || !model.remover) return fail("AI cutout model '{}' is not downloaded yet", kDefaultModelId);
    auto cut = TRY(model.remover->cutout_rgba(*model.model, decoded.rgba));
    // Swapping with an empty buffer gives up the decoded pixels before the crop allocates its own,
    // which lowers peak memory. The source size was copied out above.
    imaging::PixelBytes().swap(decoded.rgba.pixels);
    asset.foreground = std::make_shared<const imaging::RgbaImage>(TRY(crop_to_subject(cut.image)));
  } else {
    // An opaque image keeps its full size here, since alpha 255 passes the crop threshold
    // everywhere; a fully transparent one fails.
    asset.foreground = std::make_shared<const imaging::RgbaImage>(TRY(crop_to_subject(decoded.rgba)));
  }
  return Prepared{std::move(asset), false};
}

}  // namespace

Result<std::filesystem::path> write_preview(const std::filesystem::path& preview_dir, const std::string& source_path,
                                            const imaging::RgbaImage& foreground) {
  std::error_code ec;
  std::filesystem::create_directories(preview_dir.parent_path(), ec);
  if (ec) return fail("cannot create preview directory: {}", ec.message());
  if (auto made = ensure_private_dir(preview_dir); !made)
    return fail("cannot create preview directory: {}", made.error());
  imaging::RgbaImage scaled;
  const imaging::RgbaImage* shown = &foreground;
  const std::uint32_t w = foreground.width, h = foreground.height;
  if (w > kPreviewSide || h > kPreviewSide) {
    // The longer side lands on 1024: 3000 × 2000 becomes 1024 × 683. The floor of 1 matters for
    // thin strips: 5000 × 2 would round to a height of 0.
    const double s = double(kPreviewSide) / double(std::max(w, h));
    const auto pw = static_cast<std::uint32_t>(std::max(std::round(w * s), 1.0));
    const auto ph = static_cast<std::uint32_t>(std::max(std::round(h * s), 1.0));
    auto r = imaging::resample(foreground, pw, ph);
    if (!r) return fail("preview resize failed: {}", r.error());
    scaled = std::move(*r);
    shown = &scaled;
  }
  const auto png = TRY(imaging::encode_png_bytes(*shown));
  const std::string hash = fmt::format("{:016x}", path_hash(source_path));
  std::string last_name;
  auto path = PreviewStore::create_file(
      preview_dir,
      [&] {
        // Each call takes a new number, so calling again yields another name; last_name keeps the
        // latest for the error message.
        const auto n = preview_counter.fetch_add(1, std::memory_order_relaxed) + 1;
        last_name = fmt::format("wbg-{}-cutout-{}-{}.png", hash, now_ms(), n);
        return last_name;
      },
      png);
  if (!path) return fail("cannot write preview PNG {}: {}", (preview_dir / last_name).string(), path.error());
  return *path;
}

Result<Prepared> prepare_asset(WhiteBgManager& manager, const ModelContext& model,
                               const std::optional<std::filesystem::path>& preview_dir, const std::string& source_path,
                               bool auto_cutout) {
  // Read before the file is decoded: if the file changes meanwhile, the entry carries the older
  // time and the next lookup misses.
  const auto modified = modified_ns(std::filesystem::path(source_path));
  if (auto hit = manager.lookup(source_path, modified, auto_cutout)) {
    Prepared out{std::move(*hit), true};
    if (!preview_dir) return out;
    std::error_code ec;
    // With the error code, a failed check counts as a missing preview instead of throwing.
    if (out.asset.preview_path && std::filesystem::exists(*out.asset.preview_path, ec)) return out;
    out.asset.preview_path = TRY(write_preview(*preview_dir, source_path, *out.asset.foreground));
    manager.record_preview_file(*out.asset.preview_path);
    // Stores the entry again so that the cache learns the new preview path; the pixels are shared,
    // not copied.
    manager.store_prepared(out.asset);
    return out;
  }
  Prepared made = TRY(make_asset(model, source_path, auto_cutout, modified));
  if (preview_dir) {
    made.asset.preview_path = TRY(write_preview(*preview_dir, source_path, *made.asset.foreground));
    manager.record_preview_file(*made.asset.preview_path);
  }
  manager.store_prepared(made.asset);
  return made;
}

Result<WhiteBgPrepareResponse> prepare_white_bg_file(WhiteBgManager& manager, const ModelContext& model,
                                                     const std::filesystem::path& preview_dir,
                                                     const WhiteBgPrepareRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const Prepared p = TRY(prepare_asset(manager, model, preview_dir, request.input, request.auto_cutout));
  if (!p.asset.preview_path) return fail("missing cutout preview file");
  WhiteBgPrepareResponse r;
  r.input = request.input;
  r.source_format = p.asset.source_format;
  r.bytes_in = p.asset.bytes_in;
  r.source_width = p.asset.source_width, r.source_height = p.asset.source_height;
  r.crop_width = p.asset.foreground->width, r.crop_height = p.asset.foreground->height;
  r.cutout_preview_path = models::path_text(*p.asset.preview_path);
  r.elapsed_ms = elapsed_ms(start);
  r.cached = p.cached;
  return r;
}

}  // namespace velmora::whitebg
