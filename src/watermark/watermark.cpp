#include "watermark/watermark.h"

#include <chrono>

#include "core/batch.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/hex_color.h"
#include "imaging/output.h"

namespace velmora::watermark {

namespace {

std::uint8_t clamp_quality(std::uint8_t q) { return std::clamp<std::uint8_t>(q, 10, 100); }

std::string hex_of(imaging::Rgb c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

struct Encoded {
  imaging::Bytes bytes;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
};

// No EXIF block and no ICC profile: the output is plain sRGB.
Result<Encoded> encode(const WatermarkRequest& request, const imaging::RgbaImage& marked, imaging::Rgb background,
                       std::vector<WatermarkWarning>& warnings) {
  const std::uint8_t quality = clamp_quality(request.quality);
  switch (request.format) {
    case imaging::OutputFormat::Jpeg: {
      bool transparent = false;
      auto bytes = TRY(imaging::encode_jpeg_bytes(marked, background, quality, {}, {}, &transparent));
      if (transparent) warnings.push_back({WatermarkWarningCode::AlphaFlattened, hex_of(background)});
      return Encoded{std::move(bytes), quality, false};
    }
    case imaging::OutputFormat::Png:
      return Encoded{TRY(imaging::encode_png_bytes(marked)), std::nullopt, true};
    case imaging::OutputFormat::Webp:
      return Encoded{TRY(imaging::encode_webp_bytes(marked, quality)), quality, false};
  }
  return fail("unknown output format");
}

// The picture of an image mark is read for every item of a batch: an output over it would
// change the mark of the items after it.
Status refuse_watermark_picture(const WatermarkConfig& mark, const ResolvedPath& output) {
  if (mark.kind != WatermarkKind::Image || !mark.image_path) return {};
  const auto trimmed = text::trim_unicode(*mark.image_path);
  if (trimmed.empty()) return {};
  if (same_file(resolve_path(std::string(trimmed)), output))
    return fail("Refusing to overwrite the watermark image in place");
  return {};
}

}  // namespace

Result<WatermarkOutcome> watermark_file_with_prepared(const WatermarkRequest& request,
                                                      const PreparedWatermarkImage* prepared) {
  const auto start = std::chrono::steady_clock::now();
  const ResolvedPath input = resolve_path(request.input), output = resolve_path(request.output);
  if (same_file(input, output)) return fail("refusing to overwrite the source image");
  TRY(refuse_watermark_picture(request.watermark, output));
  const SourceBytes source = TRY(read_source(input));

  WatermarkOutcome o;
  Encoded encoded;
  {
    auto decoded = TRY(imaging::decode_image_bytes(source, /*keep_wide_gamut=*/false));
    const auto& props = decoded.props;
    TRY(imaging::validate_format_dimensions(request.format, decoded.rgba.width, decoded.rgba.height));
    if (props.frame_count >= 2)
      o.warnings.push_back({WatermarkWarningCode::MultiPage, std::to_string(props.frame_count)});
    if (props.bit_depth > 8) o.warnings.push_back({WatermarkWarningCode::BitDepth, std::to_string(props.bit_depth)});

    auto marked = TRY(render_watermark_rgba(decoded.rgba, request.watermark, prepared));
    decoded.rgba = {};  // only the marked raster is needed from here on
    imaging::Rgb background = imaging::kWhite;
    if (request.background) background = TRY(imaging::parse_hex_color(*request.background));
    encoded = TRY(encode(request, marked, background, o.warnings));
    o.width = marked.width;
    o.height = marked.height;
    o.source_format = props.format;
  }

  auto written = TRY(imaging::write_output_file(output, encoded.bytes, request.overwrite));
  o.input = request.input;
  o.output = text::to_valid_utf8(written.string());
  o.format = request.format;
  o.bytes_in = source.size();
  o.bytes_out = encoded.bytes.size();
  o.quality = encoded.quality;
  o.lossless = encoded.lossless;
  o.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  return o;
}

SharedWatermarkImage shared_watermark_image(const std::vector<WatermarkRequest>& requests) {
  if (requests.empty()) return nullptr;
  std::string_view path;
  for (const auto& r : requests) {
    const auto& c = r.watermark;
    if (c.kind != WatermarkKind::Image || !c.image_path) return nullptr;
    const auto trimmed = text::trim_unicode(*c.image_path);
    if (trimmed.empty()) return nullptr;
    if (path.empty()) path = trimmed;
    if (trimmed != path) return nullptr;
  }
  auto image = load_watermark_image(path);
  if (!image) return nullptr;  // each item then reports the loader's text itself
  return std::make_shared<const PreparedWatermarkImage>(std::move(*image));
}

std::vector<WatermarkBatchItem> watermark_batch_cancellable(
    const std::vector<WatermarkRequest>& requests, const CancelFlag& cancel,
    const std::function<void(const WatermarkBatchItem&)>& emit) {
  const SharedWatermarkImage shared = shared_watermark_image(requests);
  BatchFunctions<WatermarkRequest, WatermarkBatchItem> fns{
      [&](std::size_t index, const WatermarkRequest& request) {
        WatermarkBatchItem item{index, request.input, std::nullopt, std::nullopt, false};
        auto outcome = watermark_file_with_prepared(request, shared.get());
        if (outcome) {
          item.outcome = std::move(*outcome);
        } else {
          item.error = std::move(outcome).error();
        }
        return item;
      },
      [](std::size_t index, const WatermarkRequest& request) {
        return WatermarkBatchItem{index, request.input, std::nullopt, std::nullopt, true};
      },
      emit};
  return run_bounded_batch_cancellable<WatermarkRequest, WatermarkBatchItem>(
      requests, half_cpus_capped(kWorkerLimit), cancel, fns);
}

}  // namespace velmora::watermark
