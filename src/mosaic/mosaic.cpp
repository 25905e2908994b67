/*
 * Takes a picture from request to covered result: the source is read and decoded, the regions are
 * settled, custom stickers are loaded, the regions are rendered, and the result becomes a file,
 * PNG bytes or plain pixels. Regions sent with a request are used as they are; without them the
 * shared manager supplies detected faces, filtered by a confidence threshold. A failing step ends
 * the work through TRY, so a file is written only after every earlier step has succeeded. The
 * batch functions wrap these per-file steps in the core batch runners and turn failures into
 * items.
 */
#include "mosaic/mosaic.h"

#include <thread>

#include "core/batch.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/output.h"
#include "imaging/reencode.h"
#include "mosaic/detect.h"
#include "mosaic/manager.h"
#include "mosaic/render.h"
#include "mosaic/request.h"

namespace velmora::mosaic {
namespace {

// NaN is caught first because std::clamp would hand it back unchanged, and no confidence compares
// as reaching NaN. Otherwise 0.2 becomes 0.35, 0.6 stays and 1.0 becomes 0.99.
double threshold_of(const MosaicGlobalStyle& style) {
  if (std::isnan(style.min_confidence)) return 0.35;
  return std::clamp(style.min_confidence, 0.35, 0.99);
}

// An empty list still counts as given: nothing is detected and nothing gets covered. The threshold
// applies to detected faces alone, not to regions that were sent.
Result<std::vector<MosaicRegion>> regions_for_file(const std::optional<std::vector<MosaicRegion>>& given,
                                                   const std::string& path, const MosaicGlobalStyle& style,
                                                   FaceMosaicManager& manager) {
  if (given) return *given;
  // Detection goes by path, not by the pixels the caller has decoded, so the manager's cache can
  // answer for an unchanged file.
  auto found = TRY(manager.detect_faces_for_path(path, style.high_recall));
  return faces_to_regions(std::move(found.faces), threshold_of(style));
}

// The undecoded bytes stay beside the image because process_file reports their size as bytes_in.
struct Source {
  SourceBytes bytes;
  imaging::DecodedImage decoded;
};

Result<Source> read_and_decode(const std::string& input, bool keep_wide_gamut) {
  Source s{TRY(read_source(resolve_path(input))), {}};
  s.decoded = TRY(imaging::decode_image_bytes(s.bytes, keep_wide_gamut));
  const auto& rgba = s.decoded.rgba;
  // Widened to 64 bits before multiplying: in 32 bits, 65536 x 65536 would wrap to 0 and pass the
  // limit.
  if (std::uint64_t{rgba.width} * rgba.height > imaging::kMaxDecodedPixels)
    return fail("image ({}x{}) exceeds the {} MP safety limit", rgba.width, rgba.height,
                imaging::kMaxDecodedPixels / 1'000'000);
  return s;
}

// The background is read only for a JPEG, the one format that flattens: an invalid colour fails
// a JPEG and is never looked at for PNG or WebP.
Result<imaging::ReencodedImage> encode(const FaceMosaicRequest& request, const imaging::RgbaImage& image,
                                       const imaging::OptionalBytes& icc, std::vector<FaceMosaicWarning>& warnings) {
  const bool jpeg = request.format == imaging::OutputFormat::Jpeg;
  const auto out =
      TRY(imaging::make_output_record(request.format, request.quality, jpeg ? request.background : std::nullopt,
                                      imaging::BackgroundRule::GivenMustParse));
  auto encoded = TRY(imaging::reencode(out, image, icc));
  // Added to the caller's list, so in process_file it follows NoRegionsApplied when both hold.
  if (encoded.alpha_flattened) warnings.push_back(FaceMosaicWarning::AlphaFlattened);
  return encoded;
}

// Images read ahead of the one being detected.
constexpr std::size_t kDetectReadAhead = 1;

}  // namespace

// The refusals that need little work come first: the target is checked before the source is read,
// and the format's size limits before detection and rendering.
Result<FaceMosaicOutcome> process_file(const FaceMosaicRequest& request, FaceMosaicManager& manager) {
  const imaging::Stopwatch clock;
  const auto target = TRY(imaging::output_target(resolve_path(request.input), resolve_path(request.output),
                                                 request.overwrite, "output path must not overwrite the source image"));
  auto source = TRY(read_and_decode(request.input, /*keep_wide_gamut=*/true));
  const auto& rgba = source.decoded.rgba;
  TRY(imaging::validate_format_dimensions(request.format, rgba.width, rgba.height));
  const auto regions = TRY(regions_for_file(request.regions, request.input, request.global_style, manager));
  const auto custom = TRY(load_custom_stickers(request.global_style, regions));
  // Without regions this is a plain copy, so the file is still encoded and written, and the
  // warning tells the caller that nothing was covered.
  const auto rendered = render_regions(rgba, request.global_style, regions, custom);
  FaceMosaicOutcome o;
  if (regions.empty()) o.warnings.push_back(FaceMosaicWarning::NoRegionsApplied);
  // No EXIF block goes out: the output carries none of the camera's, time's or place's metadata.
  const auto encoded = TRY(encode(request, rendered, source.decoded.icc_profile, o.warnings));
  const auto& bytes = encoded.bytes;
  const auto written = TRY(imaging::write_output_file(target, bytes));
  o.input = request.input;
  // A path need not be valid UTF-8, but the outcome's text goes out as JSON, so this may differ
  // from the real file name.
  o.output = text::to_valid_utf8(written.string());
  o.source_format = source.decoded.props.format;
  o.format = request.format;
  o.bytes_in = source.bytes.size();
  o.bytes_out = bytes.size();
  o.width = rgba.width, o.height = rgba.height;
  o.region_count = regions.size();
  o.elapsed_ms = clock.elapsed_ms();
  return o;
}

// Follows process_file up to the rendering, but has no target to check and no warnings to return:
// a picture without regions comes back uncovered with no sign of it.
Result<imaging::Bytes> render_copy_png(const FaceMosaicCopyRequest& request, FaceMosaicManager& manager) {
  auto source = TRY(read_and_decode(request.input, /*keep_wide_gamut=*/true));
  const auto regions = TRY(regions_for_file(request.regions, request.input, request.global_style, manager));
  const auto custom = TRY(load_custom_stickers(request.global_style, regions));
  const auto rendered = render_regions(source.decoded.rgba, request.global_style, regions, custom);
  return imaging::encode_png_bytes(rendered, source.decoded.icc_profile);
}

Result<imaging::RgbaImage> auto_mosaic_rgba(const imaging::RgbaImage& image, const MosaicGlobalStyle& style,
                                            FaceMosaicManager& manager) {
  auto faces = TRY(detect_faces_rgba(manager, image, style.high_recall));
  const auto regions = faces_to_regions(std::move(faces), threshold_of(style));
  // Returning before the stickers are loaded means that an unreadable custom sticker cannot fail
  // an image without faces.
  if (regions.empty()) return image;
  const auto custom = TRY(load_custom_stickers(style, regions));
  return render_regions(image, style, regions, custom);
}

std::size_t mosaic_worker_cap(unsigned processors) { return half_cpus_capped(kMosaicWorkers, processors); }

std::vector<FaceDetectBatchItem> run_detect_batch(const std::vector<std::string>& paths, bool high_recall,
                                                  FaceMosaicManager& manager, const CancelFlag& cancel,
                                                  const std::function<void(const FaceDetectBatchItem&)>& emit) {
  // The detector lets one image through at a time; the next image is read and decoded meanwhile.
  return run_read_ahead_batch<std::string, FaceDetectBatchItem>(
      std::span<const std::string>(paths), kDetectReadAhead, cancel,
      [&](std::size_t, const std::string& path) { return manager.read_for_detection(path, high_recall); },
      [&](std::size_t i, const std::string& path, Result<PendingDetection> read) {
        // Filled by position: index, path, detection, error, cancelled. One failed read or
        // detection becomes this item's error and does not end the batch.
        FaceDetectBatchItem item{i, path, std::nullopt, std::nullopt, false};
        if (!read) item.error = std::move(read).error();
        else if (auto found = manager.finish_detection(std::move(*read))) item.detection = std::move(*found);
        else item.error = std::move(found).error();
        return item;
      },
      [](std::size_t i, const std::string& path) {
        // A cancelled item carries neither detection nor error; the flag alone tells it apart.
        return FaceDetectBatchItem{i, path, std::nullopt, std::nullopt, true};
      },
      emit);
}

std::vector<FaceMosaicBatchItem> process_batch_cancellable(
    const std::vector<FaceMosaicRequest>& requests, const CancelFlag& cancel, FaceMosaicManager& manager,
    const std::function<void(const FaceMosaicBatchItem&)>& emit) {
  // The workers share one manager, so their detections take turns at its session lock while
  // decoding, rendering and encoding can overlap. hardware_concurrency may return 0, which the cap
  // accepts as unknown.
  return run_file_batch<FaceMosaicRequest, FaceMosaicBatchItem>(
      std::span<const FaceMosaicRequest>(requests), mosaic_worker_cap(std::thread::hardware_concurrency()), cancel,
      [&manager](const FaceMosaicRequest& r) { return process_file(r, manager); }, emit);
}

}  // namespace velmora::mosaic
